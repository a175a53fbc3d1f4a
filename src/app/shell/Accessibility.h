#pragma once

namespace marovel {

// Makes the program's open popup menus children of the application in the
// accessibility tree. Qt leaves popup windows out of the application's
// children, so a screen reader or a test tool that walks the tree never
// finds the tree's menu while it is open. Also describes the tabs of a
// TMultiRowTabBar, which Qt would place where QTabBar's single row has them,
// and of which it would report the current one as focused but not selected.
// Call before the first accessible query of the application object; calling
// it again does nothing.
void InstallAccessibleApplication();

}  // namespace marovel
