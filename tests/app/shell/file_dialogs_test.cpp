// test-label: shell
// The file and folder choosers over a window of the engine: the path chosen, a cancel,
// the window closed while the dialog shows, and no window to open over.
#include "app/shell/file_dialogs.h"
#include "support/test_support.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void windowClosedWhileOpen();
    void noWindowNoDialog();
};

namespace {
struct DialogRig {
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    DialogRig()
    {
        engine.loadData("import QtQuick\nWindow { width: 640; height: 480; visible: true }");
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        WvnFileDialogs::install(&engine);
    }
    ~DialogRig() { WvnFileDialogs::install(nullptr); }
    // the dialog the chooser opened, and Qt Quick's popup that shows it
    QObject *dialog() const { return child("QQuickAbstractDialog"); }
    QObject *popup() const { return child("QQuickPopup"); }
    QObject *child(const char *type) const
    {
        for (QObject *o : window->children())
            if (o->inherits(type))
                return o;
        return nullptr;
    }
};

// Turns the event loop until the task ends; its answer, or "unended" when it did not.
std::optional<QString> finish(QCoro::Task<std::optional<QString>> &task)
{
    std::optional<std::optional<QString>> answer;
    auto waiting = [](QCoro::Task<std::optional<QString>> *task,
                      std::optional<std::optional<QString>> *answer) -> QCoro::Task<> { *answer = co_await *task; }(
        &task, &answer);
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000))
        return QStringLiteral("unended");
    return *answer;
}
} // namespace

void FileDialogsTest::answers_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("accept");
    QTest::newRow("folder chosen") << true << true;
    QTest::newRow("folder cancelled") << true << false;
    QTest::newRow("file chosen") << false << true;
    QTest::newRow("file cancelled") << false << false;
}

void FileDialogsTest::answers()
{
    QFETCH(bool, folder);
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString picture = QDir(dir.path()).filePath(QStringLiteral("封面.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    DialogRig rig;
    QVERIFY(rig.window);
    auto task = folder ? WvnFileDialogs::pickFolder(QStringLiteral("添加目录"), dir.path())
                       : WvnFileDialogs::pickFile(QStringLiteral("选择图片"), dir.path(),
                                                  {QStringLiteral("图片 (*.png *.jpg)")});
    const char *answer = folder ? "selectedFolder" : "selectedFile";
    QObject *dialog = rig.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("title").toString(), folder ? QStringLiteral("添加目录") : QStringLiteral("选择图片"));
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(dir.path()));
    const QString chosen = folder ? dir.path() : picture;
    // the user's pick, made in Qt Quick's own dialog (the test has no desktop dialog)
    QObject *popup = rig.popup();
    QVERIFY(popup);
    popup->setProperty(answer, QUrl::fromLocalFile(chosen));
    QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject");
    const std::optional<QString> got = finish(task);
    QCOMPARE(got, accept ? std::optional<QString>(chosen) : std::nullopt);
    // neither the dialog nor its popup stays in the window
    QTRY_VERIFY(!rig.dialog() && !rig.popup());
}

void FileDialogsTest::windowClosedWhileOpen()
{
    auto rig = std::make_unique<DialogRig>();
    auto task = WvnFileDialogs::pickFolder(QStringLiteral("添加目录"), QString());
    QObject *dialog = rig->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
    rig.reset(); // the engine and its window go with the dialog open
    QCOMPARE(finish(task), std::nullopt);
}

void FileDialogsTest::noWindowNoDialog()
{
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { visible: false }");
    WvnFileDialogs::install(&engine);
    auto hidden = WvnFileDialogs::pickFolder(QStringLiteral("添加目录"), QString());
    QCOMPARE(finish(hidden), std::nullopt);
    WvnFileDialogs::install(nullptr);
    auto none = WvnFileDialogs::pickFile(QStringLiteral("选择图片"), QString(), {});
    QCOMPARE(finish(none), std::nullopt);
}

WVN_TEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
