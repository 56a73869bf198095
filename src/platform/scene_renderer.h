#pragma once

#include <QString>
#include <QStringList>

// Which renderer draws the program's Qt Quick windows. Where no GPU is there, OpenGL is
// drawn by a rasteriser on the CPU that keeps its code generator resident (about 60 MiB
// for an empty window) and compiles shaders before the first frame; Qt Quick's own
// software renderer draws the same window in a third of the memory, sooner.
namespace SceneRenderer {

// What the choice looks at.
struct Facts {
    QString quickBackend;   // QT_QUICK_BACKEND
    QString rhiBackend;     // QSG_RHI_BACKEND
    QString glSoftware;     // LIBGL_ALWAYS_SOFTWARE
    QString galliumDriver;  // GALLIUM_DRIVER
    QStringList gpuDevices; // device files of a GPU (/dev/dri/*, /dev/nvidia*)
};

// The facts of this process and machine; `devRoot` stands for /dev.
Facts gather(const QString &devRoot = QStringLiteral("/dev"));

// True when the software renderer should be set before the first window: GL would be
// drawn on the CPU (no GPU device, or a software GL asked for), and nobody named a
// renderer in the environment (which Qt follows by itself).
bool software(const Facts &facts);

} // namespace SceneRenderer
