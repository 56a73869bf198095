#pragma once

// A file layer under SQLite that fails every write while armed, as a full disk
// does: install() makes it the default before the database opens.
namespace FailingVfs {
void install();
void setFailing(bool failing);
// Writes refused since the layer was installed.
int refusedWrites();
} // namespace FailingVfs
