#pragma once

#include "quillon/util/global_util.h"

#include <QList>
#include <QString>

#include <functional>

// The lyric library's general operations.
class GlobalUtil_c {
public:
    // Stable merge sort; compare(a, b) > 0 puts a after b. A two-item list is sorted
    // in place and returned; longer lists give a new list.
    template<typename T>
    static QList<T> mergeSort(QList<T> &list, const std::function<int(const T &, const T &)> &compare)
    {
        return MyGlobalUtil_c::mergeSort(list, compare);
    }

    // The text without the spaces (U+0020) and tabs at its two ends; other white space stays.
    static QString stringRemoveBetweenSpace(const QString &text);
    static QStringView stringRemoveBetweenSpace(QStringView text);
};
