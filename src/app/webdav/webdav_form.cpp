/*
 * Holds the input of a page that creates or edits a WebDAV connection, tests it and saves it.
 * setRecord spreads a record over the edit fields; testing and saving both start from a copy of
 * m_record and lay the fields over it, so values without a field of their own are kept. Saving
 * checks lengths, asks about white space, sends the record, reloads the list and then leaves the
 * page. Both run as coroutines and look at an alive watch after waiting, since the form can be
 * closed meanwhile.
 */
#include "app/webdav/webdav_form.h"

#include "app/cloud/ask_confirm.h"
#include "app/shell/route_table.h"
#include "plugin/webdav/webdav_store.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"

#include <QRegularExpression>

namespace {
// The starting value of the ask member, through which save() puts its questions; true means go on.
QCoro::Task<bool> askSpaced(QString title, QString text)
{
    co_return co_await askConfirm(std::move(title), std::move(text), QStringLiteral(" 取消 "), QStringLiteral(" 继续 "));
}

// QChar::isSpace also covers tabs, line breaks and the full-width space U+3000, not just the plain
// space.
bool hasWhiteSpace(const QString &text)
{
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}
} // namespace

WvnWebdavForm::WvnWebdavForm(WebdavStore *store, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , ask(askSpaced)
    , m_store(store)
{
    WebdavEntity_c fresh;
    fresh.access = 0;
    fresh.state = 200;
    setRecord(fresh, false);
    if (navigator)
        m_place.take(*navigator); // made while its page is pushed: the top page is this one
}

void WvnWebdavForm::setRouteArgument(const QVariant &arg)
{
    m_arg = arg;
    // An argument that is not a number leaves the form as the constructor set it up, for a new
    // connection.
    bool ok = false;
    const qint64 id = arg.toLongLong(&ok);
    if (!ok || !arg.isValid())
        return;
    WebdavEntity_c record;
    record.access = 200;
    record.state = 200;
    if (m_store)
        for (const WebdavEntity_c &r : m_store->list_my())
            if (r.id == id)
                record = r;
    setRecord(record, true);
}

void WvnWebdavForm::setRecord(const WebdavEntity_c &record, bool editing)
{
    m_record = record;
    m_editing = editing;
    m_name = record.name;
    m_link = record.link;
    m_username = record.username;
    m_passwd = record.passwd;
    m_pem = record.selfSignedCertPEM;
    emit changed();
}

void WvnWebdavForm::setLink(const QString &v)
{
    // An unchanged value emits nothing, so an input that writes back what it was just told does
    // not set off another round of changed().
    if (m_link == v)
        return;
    m_link = v;
    emit changed();
}

void WvnWebdavForm::setAccess(int v)
{
    if (m_record.access == v)
        return;
    m_record.access = v;
    emit changed();
}

bool WvnWebdavForm::linkWellFormed() const
{
    static const QRegularExpression pattern(QStringLiteral("^http[s]?://.*$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(m_link).hasMatch();
}

QString WvnWebdavForm::accessNoteOf(qint64 access)
{
    if (access == 200)
        return QStringLiteral("• 他人也可以访问从这个webdav添加的歌曲\n• 这意味着您愿意公开该webdav的账号和密码");
    if (access == 0)
        return QStringLiteral("• 仅自己可以访问该webdav的歌曲");
    return {};
}

QString WvnWebdavForm::accessTag(qint64 access)
{
    if (access == 200)
        return QStringLiteral("公开");
    if (access == 0)
        return QStringLiteral("私有");
    return {};
}

// Reports one field at a time, the first in the table's order. Both limits are inclusive: a name
// of 2000 passes, while an empty one or one of 2001 fails. size() counts UTF-16 units, so most
// emoji count as two.
std::optional<QString> WvnWebdavForm::firstBadField() const
{
    struct Rule {
        const QString &value;
        int min;
        int max;
        const char *field;
        const char *limit;
    };
    const Rule rules[] = {
        {m_name, 1, 2000, "连接名称", "限制1 ~ 2000个字符"},
        {m_record.depict, 0, 2000, "描述", "限制在2000个字符以内"},
        {m_link, 0, 5000, "服务器链接", "限制在5000个字符以内"},
        {m_username, 0, 1000, "连接用户名", "限制在1000个字符以内"},
        {m_passwd, 0, 1000, "连接密码", "限制在1000个字符以内"},
        {m_pem, 0, 5000, "自签名证书", "限制在5000个字符以内"},
    };
    for (const Rule &r : rules)
        if (r.value.size() < r.min || r.value.size() > r.max)
            return QStringLiteral("『") + QString::fromUtf8(r.field) + QStringLiteral("』不符合要求, ")
                   + QString::fromUtf8(r.limit);
    return std::nullopt;
}

QStringList WvnWebdavForm::spacedFields() const
{
    QStringList out;
    if (hasWhiteSpace(m_link))
        out << QStringLiteral("服务器链接");
    if (hasWhiteSpace(m_username))
        out << QStringLiteral("连接用户名");
    if (hasWhiteSpace(m_passwd))
        out << QStringLiteral("连接密码");
    return out;
}

void WvnWebdavForm::test()
{
    detach(testDo(), "WvnWebdavForm.test");
}

QCoro::Task<> WvnWebdavForm::testDo()
{
    WebdavStore *store = m_store;
    if (!store)
        co_return;
    const auto alive = m_alive.watch();
    // Starting a test makes the tickets of earlier ones stale, so with two tests running only the
    // later one may write its result.
    const Generation::Ticket ticket = m_testGen.next();
    const QString tested = m_link;
    m_testedLink = tested;
    m_testStatus = QStringLiteral("正在检测中...");
    emit testChanged();
    // The probe uses what is typed now, so a connection can be tested before it is saved.
    WebdavEntity_c probe = m_record;
    probe.link = m_link;
    probe.username = m_username;
    probe.passwd = m_passwd;
    probe.selfSignedCertPEM = m_pem;
    auto checking = store->connectRecord(probe, false);
    const WebdavStore::ClientAnswer answer = co_await checking;
    // an answer for a link edited since, or for a test started again, is dropped
    if (!alive || !m_testGen.isCurrent(ticket) || m_link != tested)
        co_return;
    // what is wrong, when something is: the password, the server, its certificate
    m_testStatus = answer.client ? QStringLiteral("webdav服务器正常可用")
                   : answer.why.isEmpty() ? QStringLiteral("无法连通webdav服务器")
                                          : answer.why;
    emit testChanged();
}

void WvnWebdavForm::submit()
{
    // The form is passed as a parameter and not captured: a parameter is copied into the
    // coroutine's frame, while a capture would die with this temporary lambda at the first
    // suspension.
    detach([](WvnWebdavForm *self) -> QCoro::Task<> {
        auto saving = self->save();
        co_await saving;
    }(this), "WvnWebdavForm.submit");
}

QCoro::Task<bool> WvnWebdavForm::save()
{
    WebdavStore *store = m_store;
    if (!store || m_busy)
        co_return false;
    if (const auto bad = firstBadField()) {
        MyPopup::showSWinToast(*bad);
        co_return false;
    }
    const auto alive = m_alive.watch();
    // Set before the first await, so a second save() started while this one waits returns false at
    // once.
    m_busy = true;
    emit changed();
    // Each exit after this point that finds the form alive goes through here to clear the busy
    // flag; with the form gone, no member is touched.
    const auto done = [this, &alive](bool ok) {
        if (alive) {
            m_busy = false;
            emit changed();
        }
        return ok;
    };
    // One question per field, in turn; the first refusal ends the save before anything is sent.
    for (const QString &field : spacedFields()) {
        auto asking = ask(QStringLiteral("包含空格提示"),
                          QStringLiteral("您输入的『") + field + QStringLiteral("』包含空格，是否继续？"));
        if (!co_await asking || !alive)
            co_return done(false);
    }
    WebdavEntity_c record = m_record;
    record.name = m_name;
    record.link = m_link;
    record.username = m_username;
    record.passwd = m_passwd;
    record.selfSignedCertPEM = m_pem;
    store->clearCache();
    auto sending = m_editing ? store->post_setWebdav(record) : store->post_addCreate(record);
    const bool ok = co_await sending;
    if (!alive)
        co_return ok;
    if (ok) {
        // The list is reloaded before the page is left. The outcome of the reload is not looked
        // at, because the record itself is already saved.
        auto loading = store->load_createListInfo(MyLoadPlain_e::NetOrCache);
        co_await loading;
        if (!alive)
            co_return ok;
        // Busy is cleared first, so whoever handles finished sees the form at rest; going back
        // comes last.
        done(ok);
        emit finished(true);
        m_place.back(true);
        co_return ok;
    }
    co_return done(false);
}
