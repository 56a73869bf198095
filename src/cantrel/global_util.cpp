/*
 * Trims by moving two indices inward, so the view overload copies nothing and its result lives
 * only as long as the caller's characters.
 */
#include "cantrel/global_util.h"

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QStringView GlobalUtil_c::stringRemoveBetweenSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString GlobalUtil_c::stringRemoveBetweenSpace(const QString &text)
{
    const QStringView kept = stringRemoveBetweenSpace(QStringView(text));
    // Equal sizes mean nothing was trimmed.
    return kept.size() == text.size() ? text : kept.toString();
}
