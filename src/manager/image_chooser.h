#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The picture chooser's selection sheet: "本地图片" asks the open-file dialog for one
// picture, "移除原有图片" (when offered) chooses no picture. The sheet closes after a
// row's work, also when the dialog was cancelled.
class WvnImageChooser_c {
public:
    // The file the user picked; none when cancelled.
    using PickFile = std::function<QCoro::Task<std::optional<QString>>()>;

    // A picked file's path, "" for "移除原有图片", none when dismissed or cancelled.
    static QCoro::Task<std::optional<QString>> choose(QString title, QString depict, bool enableEmpty,
                                                      PickFile pickFile);
    // The dialog's name filter for pictures.
    static QString nameFilter();
};
