#pragma once

#include "platform/color_scheme.h"

// The desktop's dark preference as a test sets it; counts how often it was asked.
class FakeColorScheme final : public ColorScheme {
    Q_OBJECT
public:
    bool isDark() const override
    {
        ++reads;
        return m_dark;
    }
    void setDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        emit changed();
    }
    mutable int reads = 0;

private:
    bool m_dark = false;
};
