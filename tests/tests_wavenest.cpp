// The test executable's own source; the areas' objects and the test support's main
// are linked in beside it.
#include <QtQml/qqmlextensionplugin.h>

// once for the whole program, so the test files that load views can share batches
Q_IMPORT_QML_PLUGIN(Wavenest_ShellPlugin)
Q_IMPORT_QML_PLUGIN(QuillonPlugin)
Q_IMPORT_QML_PLUGIN(Wavenest_DevPlugin)
