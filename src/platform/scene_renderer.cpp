/*
 * Decides whether Qt Quick should draw in software, in two steps: one takes a snapshot of the
 * environment and the device folder, the other judges that snapshot alone, so the decision can be
 * run on made-up facts.
 */
#include "platform/scene_renderer.h"

#include <QDir>

namespace SceneRenderer {

Facts gather(const QString &devRoot)
{
    Facts f;
    f.quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    f.rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    f.glSoftware = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE");
    f.galliumDriver = qEnvironmentVariable("GALLIUM_DRIVER");
    const QDir dev(devRoot);
    // the kernel's render and card nodes, and the files of NVIDIA's own driver that has none
    const QDir dri(dev.filePath(QStringLiteral("dri")));
    // Device nodes are not regular files, so QDir lists them only with the System filter; Files
    // admits plain files in a substitute folder.
    for (const QString &name : dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files))
        f.gpuDevices << QStringLiteral("dri/") + name;
    for (const QString &name : dev.entryList({QStringLiteral("nvidia*")}, QDir::System | QDir::Files))
        f.gpuDevices << name;
    return f;
}

bool software(const Facts &f)
{
    if (!f.quickBackend.isEmpty() || !f.rhiBackend.isEmpty())
        return false;
    const QString gl = f.glSoftware.trimmed().toLower();
    // Unset, empty, "0" and "false" do not ask for software GL; "1" or " TRUE " does.
    if (!gl.isEmpty() && gl != QLatin1String("0") && gl != QLatin1String("false"))
        return true;
    const QString driver = f.galliumDriver.trimmed().toLower();
    if (driver == QLatin1String("llvmpipe") || driver == QLatin1String("softpipe") || driver == QLatin1String("swr"))
        return true;
    return f.gpuDevices.isEmpty();
}

} // namespace SceneRenderer
