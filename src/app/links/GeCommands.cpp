// The Google Earth commands of the window: the "+" button's menu, "Open
// Google Earth", "Load My Places", the help panel's video link, the About box
// and the opening of web addresses. What is looked up and which message
// follows is the core's (links/LinkCommands.h); the system's side is the
// desktop's (desktop/DesktopLinks.h).
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "desktop/DesktopLinks.h"
#include "kml/KmlTreePane.h"
#include "links/LinkCommands.h"
#include "shell/AboutForm.h"
#include "shell/FormStyle.h"
#include "shell/HelpPanel.h"
#include "shell/MainForm.h"

namespace marovel {

void TMainForm::CreateLinks() {
  connect(GeOptionsBt, &QPushButton::clicked, this, &TMainForm::GeOptionsBtClick);
  connect(OpenGeBt, &QAction::triggered, this, &TMainForm::OpenGeBtClick);
  connect(LoadMyPlacesBt, &QAction::triggered, this, &TMainForm::LoadMyPlacesBtClick);
  connect(AboutBt, &QToolButton::clicked, this, &TMainForm::AboutBtClick);
  connect(HelpPanel, &THelpPanel::OpenAddress, this, &TMainForm::OpenUrl);
}

ILinkSystem& TMainForm::LinkSystem() {
  if (!FLinkSystem) FLinkSystem = MakeSystemLinks();
  return *FLinkSystem;
}

void TMainForm::GeOptionsBtClick() {
  // A busy cursor left behind by earlier work goes.
  Feedback().SetBusyCursor(false);
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  const QRect button = GeOptionsBt->geometry();
  const QPoint centre(button.left() + button.width() / 2, button.top() + button.height() / 2);
  PopupMenu(GeOptionsPopup, GeOptionsBt->parentWidget()->mapToGlobal(centre));
}

void TMainForm::OpenGeBtClick() {
  TLinkCommands(LinkSystem(), Messages()).OpenGoogleEarth();
}

void TMainForm::LoadMyPlacesBtClick() {
  // Loaded like a file given by name: no dialog, and the name the open
  // dialog remembers stays what the user last chose or dropped.
  if (const std::optional<std::string> path =
          TLinkCommands(LinkSystem(), Messages()).FindMyPlaces())
    KmlTreePane->LoadKmlFile(QFile::decodeName(QByteArray::fromStdString(*path)));
}

bool TMainForm::OpenUrl(const QString& address) {
  return TLinkCommands(LinkSystem(), Messages()).OpenUrl(address.toStdString());
}

void TMainForm::AboutBtClick() {
  TAboutForm box(this, [this](const QString& address) { return OpenUrl(address); });
  box.exec();
}

}  // namespace marovel
