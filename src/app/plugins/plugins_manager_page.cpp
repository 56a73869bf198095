/*
 * Loads the plug-in catalogue from the store, shows it as rows and runs the install, update or
 * removal of a tapped row. Each button is decided afresh from the item and the store's installed
 * entry, so the page itself holds only the items, a loading flag and the set of busy tags. The
 * work runs in coroutines that may outlast the page; after a wait they test its alive token before
 * they write members. changed() then makes the bindings read the rows again.
 */
#include "app/plugins/plugins_manager_page.h"

#include "app/shell/route_table.h"
#include "quillon/componets/global/kit.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"
#include "store/plugins/plugins_store.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

WvnPluginsManagerPage::WvnPluginsManagerPage(PluginsStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

PluginsStore *WvnPluginsManagerPage::store() const
{
    return m_store;
}

void WvnPluginsManagerPage::init()
{
    detach(load(), "PluginsManagerPage.load");
}

QCoro::Task<> WvnPluginsManagerPage::load()
{
    PluginsStore *s = store();
    if (!s)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    m_loading = true;
    emit changed();
    auto asking = s->getSupportPluginList();
    // The answer stays in a local until the alive test has passed, since the page may be destroyed
    // during the wait.
    QList<MyPluginItem_c> items = co_await asking;
    if (!alive)
        co_return;
    m_items = std::move(items);
    m_loading = false;
    emit changed();
}

PluginButton_e WvnPluginsManagerPage::buttonOf(const MyPluginItem_c &item) const
{
    const PluginsStore *s = store();
    // Without a store the item is judged as one that has no installed entry.
    return pluginButton(item, s ? s->installed(item.tag) : std::nullopt);
}

QString WvnPluginsManagerPage::buttonText(PluginButton_e b)
{
    switch (b) {
    case PluginButton_e::Install: return QStringLiteral(" 安装 ");
    case PluginButton_e::Update: return QStringLiteral(" 更新 ");
    case PluginButton_e::Remove: return QStringLiteral(" 移除 ");
    case PluginButton_e::None: break;
    }
    return {};
}

QVariantList WvnPluginsManagerPage::rows() const
{
    QVariantList out;
    for (const MyPluginItem_c &i : m_items) {
        const PluginButton_e b = buttonOf(i);
        out << QVariantMap{{QStringLiteral("tag"), i.tag},
            {QStringLiteral("name"), i.name},
            {QStringLiteral("info"), i.info},
            {QStringLiteral("hasDepict"), !i.depict.isEmpty()},
            {QStringLiteral("version"), i.getVersionString()},
            {QStringLiteral("icon"), i.iconName()},
            {QStringLiteral("button"), buttonText(b)},
            {QStringLiteral("highlight"), b == PluginButton_e::Install || b == PluginButton_e::Update},
            {QStringLiteral("busy"), m_busy.contains(i.tag)}};
    }
    return out;
}

void WvnPluginsManagerPage::tapButton(int row)
{
    // Busy is tracked by tag, not by row number, so the mark still fits the right plug-in when a
    // reload changes the order.
    if (row < 0 || row >= m_items.size() || m_busy.contains(m_items[row].tag))
        return;
    // The item is passed by value: a reload may replace m_items while the coroutine waits.
    detach(tapDo(m_items[row]), "PluginsManagerPage.tap");
}

QCoro::Task<> WvnPluginsManagerPage::tapDo(MyPluginItem_c item)
{
    PluginsStore *s = store();
    if (!s)
        co_return;
    // The store is watched apart from the page, because either may be gone when a wait ends.
    const QPointer<PluginsStore> storeAlive = s;
    const AliveToken::Watch alive = m_alive.watch();
    const PluginButton_e b = buttonOf(item);
    if (b == PluginButton_e::None)
        co_return;
    // The early returns stand above this insert, so none of them leaves a tag marked as busy.
    m_busy.insert(item.tag);
    emit changed();
    if (b == PluginButton_e::Remove) {
        MyAlertOptions o;
        o.contentStr = QStringLiteral("『") + item.name + QStringLiteral("』");
        o.textCancel = QStringLiteral(" 取消 ");
        o.textConfirm = QStringLiteral(" 确定 ");
        // The removal runs only in this callback, so a cancelled question leaves the plug-in as it
        // is and goes on to clear the busy mark. The callback holds the guarded store and a copy
        // of the item, not the page.
        o.onConfirmAsync = [storeAlive, item]() -> QCoro::Task<std::optional<QVariant>> {
            // the question being answered; closed by itself once the plug-in is gone
            const QPointer<MySheet> question = MySheets::get().top();
            if (storeAlive) {
                auto removing = storeAlive->remove(item);
                co_await removing;
            }
            if (question)
                MySheets::get().close(question);
            MyGlobalStoreBase::rebuildApp();
            co_return QVariant(true);
        };
        auto asking = MySheets::showAlert(QStringLiteral("确定移除插件?"), std::move(o));
        co_await asking;
    } else {
        auto installing = s->install(item);
        co_await installing;
        MyGlobalStoreBase::rebuildApp();
        // The description is shown after a first install only, and only when the store now reports
        // the tag as installed. An update goes straight on to clearing the busy mark.
        if (b == PluginButton_e::Install && storeAlive && storeAlive->hasInstall(item.tag)) {
            auto showing = showDepict(QStringLiteral("『") + item.name + QStringLiteral("』安装完成"), item.depict);
            co_await showing;
        }
    }
    if (!alive)
        co_return;
    m_busy.remove(item.tag);
    emit changed();
}

void WvnPluginsManagerPage::showHelp(int row)
{
    if (row < 0 || row >= m_items.size() || m_items[row].depict.isEmpty())
        return;
    detach(showDepict(m_items[row].name, m_items[row].depict), "PluginsManagerPage.help");
}

QCoro::Task<> WvnPluginsManagerPage::showDepict(QString title, QString depict)
{
    MyBottomSheetOptions o;
    o.contentProperties.insert(QStringLiteral("html"), depictHtml(depict));
    auto showing = MySheets::showBottomSheet(std::move(title), WvnRoute_c::shellPage(QStringLiteral("PluginDepictContent.qml")), std::move(o));
    co_await showing;
}

// Parses the Markdown into a document and edits it in two passes. The walk over the fragments
// restyles or strips links but only notes where pictures are, because cutting text during the walk
// would shift the positions it still has to visit.
QString WvnPluginsManagerPage::depictHtml(const QString &markdown)
{
    QTextDocument doc;
    // raw HTML in the text stays text: it could carry pictures or other remote resources
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    const QColor link = MyThemeStoreBase::currentTheme().accentColor();
    QList<QPair<int, int>> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            if (f.charFormat().isImageFormat()) {
                pictures << qMakePair(f.position(), f.length());
                continue;
            }
            if (!f.charFormat().isAnchor())
                continue;
            QTextCursor cursor(&doc);
            cursor.setPosition(f.position());
            cursor.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            const QUrl url(f.charFormat().anchorHref());
            const QString scheme = url.scheme().toLower();
            // The scheme is compared in lower case and a host is required, so a mail address, a
            // relative path or a web scheme without a host all take the other branch.
            if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()) {
                format.setForeground(link);
                format.setFontUnderline(false);
                // A merge changes just the two properties set here, so the anchor and its target
                // survive. The other branch replaces the whole format instead, which is how the
                // anchor gets dropped.
                cursor.mergeCharFormat(format);
            } else {
                // anything but a web address is plain text
                QTextCharFormat plain = f.charFormat();
                plain.setAnchor(false);
                plain.setAnchorHref(QString());
                cursor.setCharFormat(plain);
            }
        }
    }
    // pictures go, last first so the earlier positions hold
    for (qsizetype i = pictures.size() - 1; i >= 0; --i) {
        QTextCursor cursor(&doc);
        cursor.setPosition(pictures[i].first);
        cursor.setPosition(pictures[i].first + pictures[i].second, QTextCursor::KeepAnchor);
        // With pictures of length 1 at 4 and 9, cutting 9 first leaves 4 where it was; cutting 4
        // first would move the other one to 8.
        cursor.removeSelectedText();
    }
    alignMarkdownBlocks(doc);
    QString html = doc.toHtml();
    // toHtml() writes the document's default font as a style on the body. Without that style the
    // font of the view that shows the text applies.
    html.replace(QRegularExpression(QStringLiteral("<body style=\"[^\"]*\">")), QStringLiteral("<body>"));
    return html;
}
