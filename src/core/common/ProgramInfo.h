// The program's fixed texts: its name, the version it writes into its files,
// and its own web address.
#pragma once

namespace marovel {

inline constexpr const char* kProgramName = "Marovel";
// The version named in written GPX files ("creator"), in the About box and by
// --version: the project's (CMakeLists.txt), which the build hands on as
// MAROVEL_VERSION.
inline constexpr const char* kProgramVersion = MAROVEL_VERSION;
// The build of that version, shown in the About box.
inline constexpr const char* kProgramBuild = "063000";
// The program's home page (the GPX metadata link).
inline constexpr const char* kProgramHomeUrl = "https://www.brelmont.com/marovel/";
// The text of the GPX metadata link.
inline constexpr const char* kProgramMakerText = "Brelmont technologies";

}  // namespace marovel
