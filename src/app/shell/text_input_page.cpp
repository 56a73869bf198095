/*
 * Holds the state of a page that edits one string: the route hands over a record, the view edits
 * the record's box, and confirm or cancel ends the edit. The page takes its place on the navigator
 * at construction, lends it to the record, and closes through it. Confirm tries the record's
 * asynchronous callback first, then the plain one, which may close the page through the record.
 */
#include "app/shell/text_input_page.h"

#include "app/shell/route_table.h"
#include "quillon/util/async.h"

TextInputBox::TextInputBox(QString value, QObject *parent)
    : QObject(parent)
    , m_value(std::move(value))
{
}

void TextInputBox::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

TextInputPageArg_c::TextInputPageArg_c(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_box(new TextInputBox(m_options.text, this))
{
}

void TextInputPageArg_c::setNoteText(const QString &text)
{
    if (text == m_noteText)
        return;
    m_noteText = text;
    emit noteTextChanged();
}

void TextInputPageArg_c::setBindStr(const QString &text)
{
    // The new box is installed and announced before the old one is released, and deleteLater waits
    // for the event loop, so a binding still holding the old box during the signal does not read
    // freed memory.
    TextInputBox *old = m_box;
    m_box = new TextInputBox(text, this);
    emit bindStrChanged();
    old->deleteLater();
}

TextInputPage::TextInputPage(MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
{
    if (navigator)
        m_place.take(*navigator);
}

TextInputPage::~TextInputPage()
{
    *m_alive = false;
}

void TextInputPage::setRouteArgument(const QVariant &argument)
{
    if (m_taken)
        return;
    m_taken = true;
    m_arg = qobject_cast<TextInputPageArg_c *>(argument.value<QObject *>());
    if (!m_arg)
        return;
    m_arg->setPlace(m_place);
    // the caller's record may go while the page still slides out: the view turns to the
    // page's own empty record before it would read from nothing
    connect(m_arg, &QObject::destroyed, this, &TextInputPage::pageArgChanged);
    emit pageArgChanged();
}

TextInputPageArg_c *TextInputPage::pageArg() const
{
    if (m_arg)
        return m_arg;
    // The fallback is made on first need and then kept, so repeated reads give the same box.
    if (!m_own) // a route opened without a record, or its record went away
        const_cast<TextInputPage *>(this)->m_own = std::make_unique<TextInputPageArg_c>();
    return m_own.get();
}

void TextInputPage::confirm()
{
    if (m_busy)
        return;
    TextInputPageArg_c *arg = pageArg();
    if (arg->onConfirmAsync()) {
        detach(runAsync(arg->onConfirmAsync(), arg), "TextInputPage.onConfirmAsync");
        return;
    }
    if (arg->onConfirm()) {
        arg->onConfirm()(arg);
        return;
    }
    m_place.back(arg->bindStr()->value());
}

// The action is taken by value: its captures live in the coroutine, even if the record that held
// it goes while it waits. The copied flag likewise outlives the page and tells Done whether the
// page may still be touched.
QCoro::Task<> TextInputPage::runAsync(TextInputPageArg_c::ConfirmAsync action, QPointer<TextInputPageArg_c> arg)
{
    const std::shared_ptr<bool> alive = m_alive;
    m_busy = true;
    emit busyChanged();
    struct Done {
        std::shared_ptr<bool> alive;
        TextInputPage *page;
        // the busy state ends also when the callback throws
        ~Done()
        {
            if (*alive) {
                page->m_busy = false;
                emit page->busyChanged();
            }
        }
    } done{alive, this};
    auto step = action(arg.data());
    co_await step;
}

void TextInputPage::cancel()
{
    m_place.back();
}

bool TextInputPage::showTitleBlock(double height, bool landscape)
{
    // At height 600 a landscape page shows the block and a portrait one does not.
    return height >= (landscape ? landscapeTitleMinHeight : portraitTitleMinHeight);
}

bool TextInputPage::hasCloseArea(double height, bool landscape)
{
    return !landscape && height >= portraitCloseAreaMinHeight;
}
