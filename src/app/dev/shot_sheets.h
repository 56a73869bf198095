#pragma once

#include <QString>

#include <functional>

// Sheets over generated entries that a picture can show above its route (scripts/shot
// --sheet NAME); nothing is sent. An unknown name gives an empty function.
std::function<void()> wvnShotSheet(const QString &name);
