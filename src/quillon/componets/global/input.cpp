/*
 * Keeps an input's text, its format check and its counter in step with the caller's text box. Text
 * comes in through flushInput when the input itself changes, or through takeBoxText when the box
 * is attached or set from outside. Both end in flushInput, which writes the box, rechecks the
 * format, recounts and emits `edited`. Until componentComplete has run, box changes are ignored.
 */
#include "quillon/componets/global/input.h"

void MyTextBox::setValue(const QString &v)
{
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged();
}

void MyInputBase::setTextObj(MyTextBox *box)
{
    if (box == m_box)
        return;
    // Without this the old box would go on pushing its text into the input.
    if (m_box)
        disconnect(m_box, nullptr, this, nullptr);
    m_box = box;
    if (m_box)
        connect(m_box, &MyTextBox::valueChanged, this, [this] {
            // the input's own writes come back here too
            if (m_complete && m_box->value() != m_written)
                takeBoxText();
        });
    emit configChanged();
    if (m_complete)
        takeBoxText();
}

void MyInputBase::setRegex(const QString &pattern)
{
    m_hasRegex = !pattern.isEmpty();
    m_regex.setPattern(pattern);
    emit configChanged();
}

void MyInputBase::setCountMaxLimit(int limit)
{
    m_limit = limit < 0 ? -1 : limit;
    emit configChanged();
    emit countNumChanged();
}

void MyInputBase::setLengthMin(int n)
{
    m_lengthMin = n < 0 ? -1 : n;
    emit configChanged();
    if (m_box)
        flushIsFormat(m_box->value());
}

void MyInputBase::setLengthMax(int n)
{
    m_lengthMax = n < 0 ? -1 : n;
    emit configChanged();
    if (m_box)
        flushIsFormat(m_box->value());
}

bool MyInputBase::lengthFits(const QString &text, int min, int max)
{
    // QString's size is its UTF-16 units
    return (min < 0 || text.size() >= min) && (max < 0 || text.size() <= max);
}

QString MyInputBase::counterText() const
{
    return m_limit < 0 ? QString() : QStringLiteral("%1/%2").arg(m_countNum).arg(m_limit);
}

void MyInputBase::componentComplete()
{
    m_complete = true;
    takeBoxText();
}

void MyInputBase::takeBoxText()
{
    m_initial = m_box ? m_box->value() : QString();
    emit initialTextChanged();
    flushInput(m_initial);
}

void MyInputBase::flushInput(const QString &text)
{
    // Set before the box is written: setValue emits valueChanged at once, and the handler in
    // setTextObj compares against this. In the other order each edit would come back as an outside
    // change and emit `edited` twice.
    m_written = text;
    if (m_box)
        m_box->setValue(text);
    flushIsFormat(text);
    flushCountNum(text);
    emit edited(text);
}

void MyInputBase::flushIsFormat(const QString &text)
{
    // An empty pattern accepts any text, while an invalid one rejects all.
    const bool ok = lengthFits(text, m_lengthMin, m_lengthMax)
        && (!m_hasRegex || (m_regex.isValid() && m_regex.match(text).hasMatch()));
    if (ok == m_isFormat)
        return;
    m_isFormat = ok;
    emit isFormatChanged();
}

void MyInputBase::flushCountNum(const QString &text)
{
    if (m_limit < 0)
        return;
    // QString's size is its UTF-16 units, the unit the limits are given in
    m_countNum = int(text.size());
    emit countNumChanged();
}
