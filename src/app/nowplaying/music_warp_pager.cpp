/*
 * Keeps the sub-page index and derives what the views show from it. While the index is negative,
 * currentIndex() works it out from the theme store's view ratio, so layoutChanged() has to
 * announce the change itself. Once setCurrentIndex() has stored an index, a layout change goes by
 * silently.
 */
#include "app/nowplaying/music_warp_pager.h"

#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"
#include "quillon/util/setting_keys/shell.h"
#include "quillon/util/settings_rows.h"

bool MusicWarpPager::isColumnFor(double viewWidth, double viewHeight)
{
    return viewHeight > 0 && viewWidth / viewHeight < 1.0;
}

bool MusicWarpPager::isColumnLayout()
{
    if (!MyGlobalStoreBase::hasTheme_s())
        return false;
    const MyThemeStoreBase *theme = MyGlobalStoreBase::theme_s();
    return isColumnFor(theme->viewWidth(), theme->viewHeight());
}

int MusicWarpPager::currentIndex() const
{
    // until a swipe, a key or the stored row sets it, the cover of the layout shown now
    // (the window may still be landscape when something first asks)
    if (m_currentIndex < 0)
        return isColumnLayout() ? 2 : 1;
    return m_currentIndex;
}

void MusicWarpPager::layoutChanged()
{
    const bool column = isColumnLayout();
    if (column == m_lastColumn)
        return;
    m_lastColumn = column;
    if (m_currentIndex < 0)
        emit currentIndexChanged();
}

int MusicWarpPager::wrapIndex(int index, int step, bool column)
{
    const int count = maxIndexOf(column) + 1;
    // The second `+ count` is needed because `%` keeps a negative sign: in a column, index 0 and
    // step -1 give -1, then 3.
    return ((index + step) % count + count) % count;
}

void MusicWarpPager::setCurrentIndex(int index, bool moveIt, bool usePageAnimated)
{
    if (index < 0 || index > 3)
        return;
    // Read before the write, so an unset index compares as its default: setting 1 in the row
    // layout emits no change.
    const int old = currentIndex();
    m_currentIndex = index;
    if (old != index)
        emit currentIndexChanged();
    if (moveIt)
        emit movePager(index, usePageAnimated);
    if (ISettingsRowsPort *port = ISettingsRowsPort::get())
        detach(port->setRow(WvnSettingKey::MusicWarpIndex, QString::number(index)), "MusicWarp.setCurrentIndex");
}
