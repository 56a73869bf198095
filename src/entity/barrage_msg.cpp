/*
 * Turns a command into JSON, wraps it in a length-prefixed frame and, on the reading side, cuts a
 * byte stream back into payloads. The reader keeps unread bytes and its broken state between
 * chunks, so chunks must be fed in the order they arrived.
 */
#include "entity/barrage_msg.h"

#include <QtEndian>

Json BarrageMsg_c::toJson() const
{
    Json j = Json::object();
    j["cmd"] = cmd;
    j["content"] = content;
    return j;
}

std::optional<BarrageMsg_c> BarrageMsg_c::formJson(const Json &j)
{
    if (!j.is_object())
        return std::nullopt;
    BarrageMsg_c m;
    if (const auto cmd = j.find("cmd"); cmd != j.end() && !cmd->is_null()) {
        if (!cmd->is_number_integer())
            return std::nullopt;
        m.cmd = cmd->get<qint64>();
    }
    if (const auto content = j.find("content"); content != j.end())
        m.content = *content;
    return m;
}

std::optional<BarrageMsg_c> BarrageMsg_c::formJsonStr(const QString &text)
{
    // With exceptions off, bad text comes back as a discarded value instead of a throw.
    const Json j = Json::parse(JsonHelper::toStd(text), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return formJson(j);
}

QByteArray BarrageMsg_c::frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    out += payload;
    return out;
}

QString BarrageMsg_c::cutText(const QString &text)
{
    if (text.size() <= maxTextChars)
        return text;
    // never half of a character outside the basic plane
    qsizetype n = maxTextChars;
    // If index 999 holds a high surrogate, its partner sits at 1000, so only 999 units are kept.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QList<QByteArray> BarrageFrameReader::feed(const QByteArray &chunk)
{
    QList<QByteArray> out;
    if (m_broken)
        return out;
    m_buffer += chunk;
    while (m_buffer.size() - m_head >= 4) {
        const quint32 n = qFromBigEndian<quint32>(m_buffer.constData() + m_head);
        // Tested before waiting for the body, so bytes are not gathered for an over-long frame;
        // payloads already cut from this chunk are still returned.
        if (n > m_cap) {
            m_broken = true;
            m_buffer.clear();
            m_head = 0;
            return out;
        }
        if (m_buffer.size() - m_head < 4 + qsizetype(n))
            break;
        out << m_buffer.mid(m_head + 4, n);
        m_head += 4 + n;
    }
    // one move per chunk keeps reading linear in the bytes received
    m_buffer.remove(0, m_head);
    m_head = 0;
    return out;
}
