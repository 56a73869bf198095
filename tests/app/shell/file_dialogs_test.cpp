// test-label: shell
// The file and folder choosers over a window of the engine: the path chosen, a cancel,
// the window closed while the dialog shows, and no window to open over.
#include "app/shell/file_dialogs.h"
#include "support/test_support.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void folderShownIsChosen_data();
    void folderShownIsChosen();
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

// Qt Quick's own folder dialog: its list of sub-folders, its path field and "选择".
struct FolderDialogParts {
    QObject *list = nullptr;
    QObject *field = nullptr;
    QObject *accept = nullptr;
    explicit FolderDialogParts(QObject *popup)
    {
        for (QObject *o : WvnFileDialogs::popupParts(popup)) {
            if (o->inherits("QQuickFolderDialogImplAttached")) {
                list = o->property("folderDialogListView").value<QObject *>();
                if (auto *bar = o->property("breadcrumbBar").value<QObject *>())
                    field = bar->property("textField").value<QObject *>();
            } else if (o->inherits("QQuickAbstractButton") && o->property("text").toString() == QStringLiteral("选择")) {
                accept = o;
            }
        }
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

void FileDialogsTest::folderShownIsChosen_data()
{
    QTest::addColumn<QString>("startIn");   // under the temporary folder
    QTest::addColumn<QString>("shown");     // the folder the dialog opens in
    QTest::addColumn<int>("pick");          // the sub-folder highlighted by the user; -1 none
    QTest::addColumn<QString>("typed");     // typed in the path field; empty: the field stays shut
    QTest::addColumn<QString>("chosen");    // what "选择" answers; empty: it cannot be pressed
    QTest::newRow("the folder shown") << "music" << "music" << -1 << "" << "music";
    QTest::newRow("a sub-folder picked") << "music" << "music" << 1 << "" << "music/专辑B";
    QTest::newRow("a folder typed") << "music" << "music" << -1 << "music/专辑B/live" << "music/专辑B/live";
    QTest::newRow("a file typed") << "music" << "music" << -1 << "music/song.mp3" << "";
    QTest::newRow("the start folder gone") << "music/gone/deeper" << "music" << -1 << "" << "music";
}

void FileDialogsTest::folderShownIsChosen()
{
    QFETCH(QString, startIn);
    QFETCH(QString, shown);
    QFETCH(int, pick);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    const auto at = [&dir](const QString &rel) { return QDir::cleanPath(dir.path() + QLatin1Char('/') + rel); };
    QVERIFY(QDir().mkpath(at(QStringLiteral("music/专辑A"))));
    QVERIFY(QDir().mkpath(at(QStringLiteral("music/专辑B/live"))));
    QVERIFY(QFile(at(QStringLiteral("music/song.mp3"))).open(QIODevice::WriteOnly));
    DialogRig rig;
    auto task = WvnFileDialogs::pickFolder(QStringLiteral("添加目录"), at(startIn));
    QObject *dialog = rig.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(at(shown)));
    QObject *popup = rig.popup();
    QVERIFY(popup);
    const FolderDialogParts parts(popup);
    QVERIFY(parts.list && parts.field && parts.accept);
    // the sub-folders listed, none of them highlighted
    QTRY_COMPARE(parts.list->property("count").toInt(), 2);
    QCOMPARE(parts.list->property("currentIndex").toInt(), -1);
    if (pick >= 0)
        parts.list->setProperty("currentIndex", pick);
    if (!typed.isEmpty()) {
        parts.field->setProperty("visible", true);
        parts.field->setProperty("text", at(typed));
    }
    QCOMPARE(parts.accept->property("enabled").toBool(), !chosen.isEmpty());
    if (chosen.isEmpty()) {
        QMetaObject::invokeMethod(dialog, "reject");
        QCOMPARE(finish(task), std::nullopt);
        return;
    }
    auto *button = qobject_cast<QQuickItem *>(parts.accept);
    QVERIFY(button);
    QTest::mouseClick(rig.window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QCOMPARE(finish(task), std::optional<QString>(at(chosen)));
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
