// The save command of the window: the save dialog, the name it gives, and
// what a save leaves on disk and on screen.
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <deque>
#include <functional>
#include <memory>

#include "common/TaskMessage.h"
#include "core/GpxSchema.h"
#include "gpx/GpxItems.h"
#include "gpx/GpxListsPane.h"
#include "gpx/SaveCommand.h"
#include "kml/LoadCommand.h"
#include "platform/SystemError.h"
#include "shell/MainForm.h"
#include "workspace/Workspace.h"

using namespace marovel;

namespace {

// The window with its messages recorded instead of shown.
class TRecordingForm : public TMainForm, public ITaskMessages {
 public:
  QStringList Shown;  // "caption|icon|buttons|instruction|content"
  ITaskMessages& Messages() override { return *this; }
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    Shown << QStringList{QString::fromStdString(caption), QString::number(icon),
                         QString::number(buttons), QString::fromStdString(instruction),
                         QString::fromStdString(content)}
                 .join('|');
    return ResultOk;
  }
};

// The save error with the system's reason for error as its content.
QString SaveError(int error) {
  return QString(MessageCaption) + "|" + QString::number(IconError) + "|" +
         QString::number(ButtonOk) + "|Error saving GPX file.|" +
         QString::fromStdString(SystemErrorText(error));
}

// Answers the modal dialogs that come up, one step each, in order: a step
// waits until a modal widget of its class is active. Until it is stopped,
// whatever is still open when the steps are used up, or after five seconds,
// is rejected so that a test fails instead of waiting forever.
class TDialogScript : public QObject {
 public:
  using TStep = std::function<void(QWidget*)>;
  TDialogScript() {
    Timer_.setInterval(10);
    connect(&Timer_, &QTimer::timeout, this, &TDialogScript::Poll);
    Timer_.start();
    Clock_.start();
  }
  TDialogScript& Then(const char* kind, TStep step) {
    Steps_.push_back({kind, std::move(step)});
    return *this;
  }
  size_t Left() const { return Steps_.size(); }
  void Stop() { Timer_.stop(); }
  bool LeftOpen() const { return LeftOpen_; }

 private:
  void Poll() {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (modal == nullptr) return;
    if (!Steps_.empty() && Clock_.elapsed() < 5000) {
      if (!modal->inherits(Steps_.front().first)) return;
      TStep step = std::move(Steps_.front().second);
      Steps_.pop_front();
      step(modal);
      return;
    }
    LeftOpen_ = true;
    modal->reject();
  }

  QTimer Timer_;
  QElapsedTimer Clock_;
  std::deque<std::pair<const char*, TStep>> Steps_;
  bool LeftOpen_ = false;
};

QFileDialog* SaveDialog(QWidget* modal) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  return dialog != nullptr && dialog->objectName() == "SaveVistaDialog" ? dialog : nullptr;
}

QString TypedName(QFileDialog* dialog) {
  return dialog->findChild<QLineEdit*>("fileNameEdit")->text();
}

// Picks the file type as a user does (the dialog may change the typed name
// to fit it).
void ChooseType(QFileDialog* dialog, int type) {
  auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
  types->setCurrentIndex(type);
  emit types->activated(type);
  emit types->textActivated(types->currentText());
}

// Picks the file type (unless type is -1) and types name into the file name
// box, or the other way round, then presses Save: all in one go, so that
// nothing the dialog reads of its folder meanwhile (a file it selects in its
// list, which it would take before the name typed) changes what is pressed.
void Choose(QFileDialog* dialog, const QString& name, int type = -1, bool nameFirst = false) {
  QMetaObject::invokeMethod(
      dialog,
      [dialog, name, type, nameFirst] {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (nameFirst) edit->setText(name);
        if (type >= 0) ChooseType(dialog, type);
        if (!nameFirst) edit->setText(name);
        // A user's typing clears the list's selection; setting the text does not.
        dialog->findChild<QAbstractItemView*>("listView")->selectionModel()->clearSelection();
        QMetaObject::invokeMethod(dialog, "accept");
      },
      Qt::QueuedConnection);
}

void Answer(QWidget* modal, QMessageBox::StandardButton button) {
  qobject_cast<QMessageBox*>(modal)->button(button)->click();
}

// Lets files of this process grow to `bytes` only, so that writing past it
// fails (instead of raising SIGXFSZ). Works for root too.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Old_);
    OldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Old_;
    limit.rlim_cur = bytes;
    Active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Old_);
    std::signal(SIGXFSZ, OldHandler_);
  }
  bool Active() const { return Active_; }

 private:
  rlimit Old_{};
  void (*OldHandler_)(int) = SIG_DFL;
  bool Active_ = false;
};

QByteArray Contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool SchemaValid(const QString& file, QString* output) {
  std::string said;
  const bool valid = marovel::testing::GpxSchemaValid(file.toStdString(), said);
  *output = QString::fromStdString(said);
  return valid;
}

}  // namespace

class TestSave : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void theDialogsFoldersOutliveTheRun();
  void proposalComesFromTheOpenedFile_data();
  void proposalComesFromTheOpenedFile();
  void gpxExtensionOnlyWithTheGpxType_data();
  void gpxExtensionOnlyWithTheGpxType();
  void chosenTypeStaysForTheNextSave();
  void cancellingWritesAndShowsNothing();
  void replacingAFileIsConfirmedForTheNameWritten();
  void failedSaveIsReportedAndTheNextOneWorks();
  void failedSaveKeepsTheOldFile();

 private:
  // Runs the command with the dialogs answered by script; checks that every
  // step ran and nothing was left open.
  void Save(TDialogScript& script);
  QStringList Files() const {
    return QDir(Dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  }
  QString Path(const QString& name) const { return Dir->filePath(name); }
  QString Copy(const QString& name) {
    QDir().mkpath(QFileInfo(Path(name)).path());
    const bool kmz = name.endsWith(".kmz", Qt::CaseInsensitive);
    QFile::copy(QString(MAROVEL_TEST_DATA) + (kmz ? "/trip.kmz" : "/trip.kml"), Path(name));
    return Path(name);
  }

  std::unique_ptr<TRecordingForm> Form;
  std::unique_ptr<QTemporaryDir> Dir;
  QString OldCurrent;
};

void TestSave::init() {
  Dir = std::make_unique<QTemporaryDir>();
  QVERIFY(Dir->isValid());
  // A dialog that starts in the working folder writes there: keep that
  // inside the scratch folder too.
  OldCurrent = QDir::currentPath();
  QDir::setCurrent(Dir->path());
  Form = std::make_unique<TRecordingForm>();
  Form->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form.get()));

  auto wpt = std::make_unique<TWpt>();
  wpt->SetLat("48.8583");
  wpt->SetLon("2.2945");
  wpt->SetEle("35");
  wpt->Name = "Tower & <Co>";
  wpt->Sym = "Flag";
  AddWaypointNode(Form->Workspace().Lists, std::move(wpt));
  auto rte = std::make_unique<TRte>();
  rte->Name = "Loop";
  for (const char* name : {"A", "B"}) {
    auto pt = std::make_unique<TRtePt>();
    pt->SetLat("1.5");
    pt->SetLon("-3.70379");
    pt->Name = name;
    pt->Sym = "Waypoint";
    rte->Points.push_back(std::move(pt));
  }
  AddRouteNode(Form->Workspace().Lists, std::move(rte));
  auto trk = std::make_unique<TTrk>();
  trk->Name = "Walk";
  auto seg = std::make_unique<TTrkSeg>();
  for (int i = 0; i < 200; ++i)  // well over the 4 KB that failedSaveKeepsTheOldFile allows
    seg->Append("45." + std::to_string(i), "6." + std::to_string(i), "1200",
                TDateTimeZ{40000.5 + i / 86400.0, 120, true});
  trk->Segments.push_back(std::move(seg));
  AddTrackNode(Form->Workspace().Lists, std::move(trk));
}

void TestSave::cleanup() {
  Form.reset();
  QDir::setCurrent(OldCurrent);
  Dir.reset();
}

void TestSave::Save(TDialogScript& script) {
  Form->SaveCommand->SaveBtClick();
  script.Stop();
  QCOMPARE(script.Left(), size_t(0));
  QVERIFY(!script.LeftOpen());
}

// The folders of the open and save dialogs are kept in the settings: the
// next run's dialogs start where this run's were accepted.
void TestSave::theDialogsFoldersOutliveTheRun() {
  QVERIFY(QDir(Dir->path()).mkdir("maps"));
  QVERIFY(QDir(Dir->path()).mkdir("gpx"));
  Form->WMDropFiles({Copy("maps/trip.kml")});
  TDialogScript save;
  save.Then("QFileDialog", [&](QWidget* modal) { Choose(SaveDialog(modal), Path("gpx/walk")); });
  Save(save);
  QVERIFY(QFile::exists(Path("gpx/walk.gpx")));

  Form = std::make_unique<TRecordingForm>();  // the next run
  Form->show();
  QString saveFolder, openFolder;
  TDialogScript next;
  next.Then("QFileDialog", [&](QWidget* modal) {
    saveFolder = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
    qobject_cast<QDialog*>(modal)->reject();
  });
  Save(next);
  TDialogScript open;
  open.Then("QFileDialog", [&](QWidget* modal) {
    openFolder = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
    qobject_cast<QDialog*>(modal)->reject();
  });
  Form->LoadCommand->LoadBtClick();
  open.Stop();
  QCOMPARE(saveFolder, QDir(Path("gpx")).absolutePath());
  QCOMPARE(openFolder, QDir(Path("maps")).absolutePath());
}

void TestSave::proposalComesFromTheOpenedFile_data() {
  QTest::addColumn<QString>("opened");    // dropped on the window; empty: none yet
  QTest::addColumn<QString>("proposed");  // the name in the dialog's box
  QTest::addColumn<QString>("written");
  QTest::newRow("kmz") << "trip.kmz"
                       << "trip"
                       << "trip.gpx";
  QTest::newRow("kml in a folder with a full stop") << "my.maps/route.kml"
                                                    << "route"
                                                    << "my.maps/route.gpx";
  // The name left has an extension of its own, so it gets no ".gpx".
  QTest::newRow("two extensions: the last goes") << "alps.2016.KML"
                                                 << "alps.2016"
                                                 << "alps.2016";
  QTest::newRow("nothing opened") << ""
                                  << ""
                                  << "";
}

void TestSave::proposalComesFromTheOpenedFile() {
  QFETCH(QString, opened);
  QFETCH(QString, proposed);
  QFETCH(QString, written);
  // A save elsewhere first: the next one starts from the opened file anyway.
  QVERIFY(QDir(Dir->path()).mkdir("elsewhere"));
  TDialogScript first;
  first.Then("QFileDialog",
             [&](QWidget* modal) { Choose(SaveDialog(modal), Path("elsewhere/first")); });
  Save(first);
  QVERIFY(QFile::exists(Path("elsewhere/first.gpx")));
  if (!opened.isEmpty()) Form->WMDropFiles({Copy(opened)});
  const QStringList before = Files();

  QString folder, name, type;
  QStringList types;
  bool confirms = false;
  TDialogScript script;
  script.Then("QFileDialog", [&](QWidget* modal) {
    QFileDialog* dialog = SaveDialog(modal);
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), Form.get());
    folder = dialog->directory().absolutePath();
    name = TypedName(dialog);
    auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
    type = combo->currentText();
    confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    if (proposed.isEmpty())
      dialog->reject();  // nothing proposed, nothing to accept
    else
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  Save(script);

  QCOMPARE(name, proposed);
  QCOMPARE(types, QStringList({"GPS exchange format (*.gpx)", "All files (*.*)"}));
  QCOMPARE(type, types.value(0));
  QVERIFY(confirms);
  QCOMPARE(Form->Shown, QStringList());
  // The folder of the opened file or, with none, of the file saved last (its
  // name was typed with its folder, which leaves the dialog where it was).
  QCOMPARE(folder, QFileInfo(Path(opened.isEmpty() ? "elsewhere/first" : opened)).absolutePath());
  if (written.isEmpty()) {
    QCOMPARE(Files(), before);
    return;
  }
  QString errors;
  QVERIFY2(SchemaValid(Path(written), &errors), qPrintable(errors));
  const QByteArray text = Contents(Path(written));
  for (const char* part : {"<name>Tower &amp; &lt;Co&gt;</name>", "<name>Loop</name>",
                           "<name>Walk</name>", "<time>2009-07-06T12:00:00+02:00</time>"})
    QVERIFY2(text.contains(part), part);
}

void TestSave::gpxExtensionOnlyWithTheGpxType_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("nameFirst");  // typed before the type is picked
  QTest::addColumn<QString>("written");
  QTest::newRow("none: .gpx added") << "walk" << 0 << false << "walk.gpx";
  QTest::newRow("other extension kept") << "walk.txt" << 0 << false << "walk.txt";
  QTest::newRow("only the last extension counts") << "walk.gpx.bak" << 0 << false << "walk.gpx.bak";
  QTest::newRow("a final full stop is an extension") << "walk." << 0 << false << "walk.";
  QTest::newRow("a full stop in the folder is not")
      << "my.maps/walk" << 0 << false << "my.maps/walk.gpx";
  QTest::newRow("all files: never changed") << "walk" << 1 << false << "walk";
  QTest::newRow("all files, with extension") << "walk.txt" << 1 << false << "walk.txt";
  // Picking "All files" leaves the extension that was typed as it is.
  QTest::newRow("all files picked after typing") << "walk.txt" << 1 << true << "walk.txt";
  QTest::newRow("all files picked after typing .gpx") << "walk.gpx" << 1 << true << "walk.gpx";
}

void TestSave::gpxExtensionOnlyWithTheGpxType() {
  QFETCH(QString, typed);
  QFETCH(int, type);
  QFETCH(bool, nameFirst);
  QFETCH(QString, written);
  QDir(Dir->path()).mkdir("my.maps");
  Form->WMDropFiles({Copy("trip.kml")});
  const QStringList before = Files();

  TDialogScript script;
  script.Then("QFileDialog",
              [&](QWidget* modal) { Choose(SaveDialog(modal), typed, type, nameFirst); });
  Save(script);

  QCOMPARE(Form->Shown, QStringList());
  QStringList expected = before;
  if (!written.contains('/')) expected << written;
  expected.sort();
  QCOMPARE(Files(), expected);
  QVERIFY(Contents(Path(written)).startsWith("<?xml"));
}

void TestSave::chosenTypeStaysForTheNextSave() {
  // Nothing was opened: every save proposes no name, whatever was typed at
  // the save before.
  QStringList typeAtStart, nameAtStart;
  auto save = [&](const QString& typed, int type, bool accept) {
    TDialogScript script;
    script.Then("QFileDialog", [&, typed, type, accept](QWidget* modal) {
      QFileDialog* dialog = SaveDialog(modal);
      typeAtStart << dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
      nameAtStart << TypedName(dialog);
      if (accept) {
        Choose(dialog, Path(typed), type);
      } else {
        ChooseType(dialog, type);
        dialog->reject();
      }
    });
    Save(script);
  };
  save("a", 1, true);
  save("b", -1, true);  // the type is left as the dialog offers it
  save("c", 0, false);  // a type picked in a cancelled dialog is not kept
  save("d", -1, true);
  save("e", 0, true);
  save("f", -1, true);
  const QString gpx = "GPS exchange format (*.gpx)", all = "All files (*.*)";
  QCOMPARE(typeAtStart, QStringList({gpx, all, all, all, all, gpx}));
  QCOMPARE(nameAtStart, QStringList(6, QString()));
  QCOMPARE(Files(), QStringList({"a", "b", "d", "e.gpx", "f.gpx"}));
}

void TestSave::cancellingWritesAndShowsNothing() {
  Form->WMDropFiles({Copy("trip.kml")});
  TDialogScript script;
  script.Then("QFileDialog", [](QWidget* modal) {
    QFileDialog* dialog = SaveDialog(modal);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("walk");
    dialog->reject();
  });
  Save(script);
  QCOMPARE(Files(), QStringList{"trip.kml"});
  QCOMPARE(Form->Shown, QStringList());
}

void TestSave::replacingAFileIsConfirmedForTheNameWritten() {
  const QString file = Path("walk.gpx");
  QFile old(file);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("old contents");
  old.close();

  // "walk" will be written as walk.gpx: the question is about that file.
  // No returns to the dialog, which is then cancelled.
  QString question;
  TDialogScript refused;
  refused.Then("QFileDialog", [&](QWidget* modal) { Choose(SaveDialog(modal), Path("walk"), 0); })
      .Then("QMessageBox",
            [&](QWidget* modal) {
              question = qobject_cast<QMessageBox*>(modal)->text();
              Answer(modal, QMessageBox::No);
            })
      .Then("QFileDialog", [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  Save(refused);
  QVERIFY2(question.startsWith("walk.gpx"), qPrintable(question));
  QCOMPARE(Contents(file), QByteArray("old contents"));

  TDialogScript confirmed;
  confirmed.Then("QFileDialog", [&](QWidget* modal) { Choose(SaveDialog(modal), Path("walk")); })
      .Then("QMessageBox", [](QWidget* modal) { Answer(modal, QMessageBox::Yes); });
  Save(confirmed);
  QVERIFY(Contents(file).startsWith("<?xml"));
  QCOMPARE(Files(), QStringList{"walk.gpx"});
  QCOMPARE(Form->Shown, QStringList());
}

void TestSave::failedSaveIsReportedAndTheNextOneWorks() {
  TDialogScript missing;
  missing.Then("QFileDialog",
               [&](QWidget* modal) { Choose(SaveDialog(modal), Path("missing/walk"), 0); });
  Save(missing);
  QCOMPARE(Form->Shown, QStringList{SaveError(ENOENT)});
  QCOMPARE(Files(), QStringList());

  TDialogScript other;
  other.Then("QFileDialog", [&](QWidget* modal) { Choose(SaveDialog(modal), Path("walk")); });
  Save(other);
  QCOMPARE(Form->Shown, QStringList{SaveError(ENOENT)});
  QCOMPARE(Files(), QStringList{"walk.gpx"});
}

void TestSave::failedSaveKeepsTheOldFile() {
  const QString file = Path("walk.gpx");
  QFile old(file);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("old contents");
  old.close();

  TDialogScript script;
  script.Then("QFileDialog", [&](QWidget* modal) { Choose(SaveDialog(modal), file, 0); })
      .Then("QMessageBox", [](QWidget* modal) { Answer(modal, QMessageBox::Yes); });
  {
    // The disk takes 4 KB of the document, then refuses the rest.
    TFileSizeLimit limit(4096);
    if (!limit.Active()) QSKIP("cannot limit the file size");
    Save(script);
  }
  QCOMPARE(Form->Shown, QStringList{SaveError(EFBIG)});
  QCOMPARE(Contents(file), QByteArray("old contents"));
  QCOMPARE(Files(), QStringList{"walk.gpx"});
}

QTEST_MAIN(TestSave)
#include "tst_save.moc"
