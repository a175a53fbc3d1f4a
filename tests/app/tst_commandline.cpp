// The window program's command line: files given at start-up take the road of
// a drop; --help, --version and wrong options answer without a window.
#include <QDir>
#include <QFileDialog>
#include <QtTest>

#include "app/RecordingForm.h"
#include "common/TaskMessage.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "shell/CommandLine.h"
#include "shell/MainForm.h"

using namespace marovel;

namespace {

using testing::TRecordingForm;

}  // namespace

// The table test checks ParseCommandLine alone, without a window; the other two pass its file list
// to OpenFilesWhenShown and watch a recording form.
class TestCommandLine : public QObject {
  Q_OBJECT
 private slots:
  // Relative names are resolved against the current folder, so the rows can expect them under the
  // test data.
  void init() { QVERIFY(QDir::setCurrent(MAROVEL_TEST_DATA)); }

  // Each row is one run of the test function below; a row with answered true expects an empty file
  // list, since the program then opens nothing.
  void argumentsAreReadLikeAProgramsOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("output");  // its first line
    QTest::addColumn<QString>("error");   // its first line

    const QString data = MAROVEL_TEST_DATA;
    // The literals are joined at compile time, so MAROVEL_VERSION has to be a string literal
    // itself.
    const QString version = QStringLiteral("marovel " MAROVEL_VERSION);
    const QString usage = "usage: marovel [FILE]...";
    QTest::newRow("nothing") << QStringList{} << false << 0 << QStringList{} << ""
                             << "";
    QTest::newRow("relative file made absolute")
        << QStringList{"trip.kmz"} << false << 0 << QStringList{data + "/trip.kmz"} << ""
        << "";
    QTest::newRow("files in their order")
        << QStringList{"/tmp/b.kml", "trip.kml", "/tmp/a.kmz"} << false << 0
        << QStringList{"/tmp/b.kml", data + "/trip.kml", "/tmp/a.kmz"} << ""
        << "";
    // After -- a leading dash belongs to the name, so this is a file and not the -v option.
    QTest::newRow("a file named like an option after --")
        << QStringList{"--", "-v.kml"} << false << 0 << QStringList{data + "/-v.kml"} << ""
        << "";
    QTest::newRow("an empty argument names no file")
        << QStringList{"", "trip.kml"} << false << 0 << QStringList{data + "/trip.kml"} << ""
        << "";
    QTest::newRow("--help") << QStringList{"--help"} << true << 0 << QStringList{} << usage << "";
    // The option wins over a file given before it: trip.kml is dropped from the list.
    QTest::newRow("-h among files")
        << QStringList{"trip.kml", "-h"} << true << 0 << QStringList{} << usage << "";
    QTest::newRow("--version") << QStringList{"--version"} << true << 0 << QStringList{} << version
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << true << 0 << QStringList{} << version << "";
    // Errors go to their own text with exit code 2 and leave the output empty; help and version do
    // the reverse with 0.
    QTest::newRow("unknown option")
        << QStringList{"--open", "trip.kml"} << true << 2 << QStringList{} << ""
        << "marovel: Unknown option 'open'.";
    QTest::newRow("value given to a flag")
        << QStringList{"--version=2"} << true << 2 << QStringList{} << ""
        << "marovel: Unexpected value after '--version'.";
  }
  void argumentsAreReadLikeAProgramsOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, answered);
    QFETCH(int, exitCode);
    QFETCH(QStringList, files);
    QFETCH(QString, output);
    QFETCH(QString, error);
    // The parser expects the program's name first, as in argv, so the row's arguments follow it.
    const TStartRequest request = ParseCommandLine(QStringList{"marovel"} + arguments);
    QCOMPARE(request.Answered, answered);
    QCOMPARE(request.ExitCode, exitCode);
    QCOMPARE(request.Files, files);
    // Takes the text up to the first line break, so the rows need not repeat the rest of the
    // usage.
    QCOMPARE(request.Output.section('\n', 0, 0), output);
    QCOMPARE(request.Error.section('\n', 0, 0), error);
    // Whatever is printed ends its last line; a wrong option also shows the usage.
    for (const QString& text : {request.Output, request.Error})
      QVERIFY(text.isEmpty() || text.endsWith('\n'));
    if (exitCode == 2)
      QCOMPARE(request.Error.section('\n', 1, 1), QString("usage: marovel [FILE]..."));
  }

  void filesGivenAtStartUpAreLoadedOnceTheWindowIsShown() {
    TRecordingForm form;
    // The names are relative here too and come back absolute, which is why the remembered file
    // below is compared with a full path.
    const TStartRequest request = ParseCommandLine({"marovel", "trip.kmz", "trip.kml"});
    form.show();
    OpenFilesWhenShown(form, request.Files);
    QCOMPARE(form.KmlTreePane->KmlModel->rowCount(), 0);  // not before the event loop runs
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Loading happens in the event loop, so this polls instead of checking once. Two files were
    // given, yet one top-level row is expected.
    QTRY_COMPARE(form.KmlTreePane->KmlModel->rowCount(), 1);
    QCOMPARE(form.KmlTreePane->KmlModel->index(0, 0).data().toString(), QString("Sierra weekend"));
    QCOMPARE(form.Shown, QStringList());
    // The file is remembered for the next Open dialog, as for a drop.
    const QString kmz = QString(MAROVEL_TEST_DATA) + "/trip.kmz";
    // Both the stored property and the dialog's selection must name trip.kmz, the first file
    // given.
    QCOMPARE(form.LoadCommand->OpenVistaDialog->property(kOpenFileNameProperty).toString(), kmz);
    QCOMPARE(form.LoadCommand->OpenVistaDialog->selectedFiles().value(0), kmz);
  }

  void aFileThatCannotBeOpenedGivesTheDropsMessage() {
    TRecordingForm form;
    form.show();
    // Parsing lets a missing file through; it is reported only when the load is tried.
    OpenFilesWhenShown(form, ParseCommandLine({"marovel", "gone.kml"}).Files);
    // TRecordingForm writes the icon's number before the instruction, hence the 98.
    QTRY_COMPARE(form.Shown, QStringList{"98 Cannot open file"});
    // Checked after the message has arrived, when the failed load can no longer be pending.
    QCOMPARE(form.KmlTreePane->KmlModel->rowCount(), 0);
  }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
