/*
 * Replaces the real window with a few flags: each request is appended to calls as text and changes
 * the flag its getter reports, at once and without an event loop. Tests can thus compare the exact
 * order of requests as well as the state they end in.
 */
#pragma once
// A window layer that records what it was asked and keeps the state a window would.

#include "platform/window_layer.h"

#include <QStringList>

struct RecordingWindowLayer final : IWindowLayer {
    QStringList calls;
    bool visible = false, minimized = false, maximized = false, onTop = false, fullScreen = false, frameless = false;
    // what the window manager grants: a request to stay on top may be refused
    bool grantsOnTop = true;
    QSize size;

    // Showing also ends a minimized state but leaves maximized as it was.
    void show() override { calls << "show"; minimized = false; visible = true; }
    void hide() override { calls << "hide"; visible = false; }
    void focus() override { calls << "focus"; }
    void minimize() override { calls << "minimize"; minimized = true; }
    void maximize() override { calls << "maximize"; maximized = true; }
    // Clears all three states together, full screen included; visible is untouched.
    void restore() override { calls << "restore"; minimized = maximized = fullScreen = false; }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool isMaximized() const override { return maximized; }
    // The request is logged even when refused: with grantsOnTop false, calls gains "onTop:1" while
    // isAlwaysOnTop() stays false.
    void setAlwaysOnTop(bool on) override { calls << QStringLiteral("onTop:%1").arg(on); onTop = on && grantsOnTop; }
    bool isAlwaysOnTop() const override { return onTop; }
    void setFullScreen(bool on) override { calls << QStringLiteral("fullScreen:%1").arg(on); fullScreen = on; }
    bool isFullScreen() const override { return fullScreen; }
    bool startDrag() override { calls << "drag"; return true; }
    void setFrameless(bool on) override { calls << QStringLiteral("frameless:%1").arg(on); frameless = on; }
    bool isFrameless() const override { return frameless; }
    void setSizeCentered(QSize s) override { calls << "size"; size = s; }
};
