#pragma once

// Where everything sits on the 1200 x 900 pedal artwork. The editor places
// its controls with these numbers and the artwork generator prints the
// scales and legends with the same ones, so a legend can never drift away
// from its control. Header-only and free of JUCE so the generator can use it.
namespace PanelLayout
{
struct Box
{
    int x, y, w, h;

    constexpr int right() const noexcept { return x + w; }
    constexpr int bottom() const noexcept { return y + h; }
    constexpr float centreX() const noexcept { return (float) x + (float) w * 0.5f; }
    constexpr float centreY() const noexcept { return (float) y + (float) h * 0.5f; }
    constexpr bool contains (int px, int py) const noexcept { return px >= x && py >= y && px < right() && py < bottom(); }
};

struct Spot
{
    int x, y;
};

inline constexpr int ARTWORK_WIDTH = 1200;
inline constexpr int ARTWORK_HEIGHT = 900;

// Knob centres; every knob component is 140 x 140 around its centre.
inline constexpr int KNOB_BOX_SIZE = 140;
inline constexpr Spot IN_GAIN_CENTRE { 200, 388 };
inline constexpr Spot OUT_GAIN_CENTRE { 1000, 388 };
inline constexpr Spot DEPTH_CENTRE { 605, 360 };
inline constexpr Spot EQ_LOW_CENTRE { 334, 585 };
inline constexpr Spot EQ_MID_CENTRE { 511, 585 };
inline constexpr Spot EQ_HIGH_CENTRE { 688, 585 };
inline constexpr Spot TUBO_CENTRE { 865, 585 };

// Knob body radius and the reach of the red pointer bar (drawn by the knob look-and-feel).
inline constexpr float KNOB_BODY_RADIUS = 54.0f;
inline constexpr float KNOB_POINTER_REACH = 57.24f;

// The framework's default rotary sweep, in radians clockwise from straight up.
inline constexpr float KNOB_START_ANGLE = 1.2f * 3.14159265358979f;
inline constexpr float KNOB_END_ANGLE = 2.8f * 3.14159265358979f;

inline constexpr Box INPUT_METER { 68, 242, 270, 80 };
inline constexpr Box OUTPUT_METER { 869, 242, 270, 80 };
inline constexpr Box HPF_SWITCH { 99, 524, 46, 127 };
inline constexpr Box LPF_SWITCH { 1055, 524, 46, 127 };
inline constexpr Box LISTEN_BUTTON { 430, 311, 91, 53 };
inline constexpr Box PRE_BUTTON { 688, 312, 91, 53 };
inline constexpr Box LEARN_BUTTON { 431, 361, 91, 53 };
inline constexpr Box POST_BUTTON { 689, 362, 91, 53 };
inline constexpr Box LOCK_BUTTON { 456, 409, 45, 55 };
inline constexpr Box FOOTSWITCH { 169, 741, 89, 89 };
inline constexpr Box BYPASS_LED { 178, 685, 70, 70 };

// The printed maker's logo: a click inside turns the pedal over.
inline constexpr Box LOGO { 930, 769, 210, 106 };

// The back: the screen's glass (the spectrum and the notches are drawn
// inside it), its bezel around it, and the name plate below with the place
// where the version is printed.
inline constexpr Box BACK_SCREEN { 196, 92, 808, 420 };
inline constexpr int BACK_SCREEN_BEZEL = 18;
inline constexpr Box BACK_PLATE { 380, 566, 440, 214 };
inline constexpr Box BACK_VERSION { 620, 700, 230, 20 };

// The five tube windows, exactly the size of the tube strip pictures.
inline constexpr Box TUBE_WINDOWS { 430, 685, 340, 195 };

// LEDs of a meter, in the meter's own pixels: six LEDs on the middle line.
inline constexpr int METER_LED_COUNT = 6;
inline constexpr float METER_LED_FIRST_X = 40.0f;
inline constexpr float METER_LED_SPACING = 38.0f;
inline constexpr float METER_LED_Y = 40.0f;
inline constexpr float METER_LED_DIAMETER = 32.0f;
inline constexpr float BYPASS_LED_DIAMETER = 25.0f;

// Inner area of the three-position switches (their bounds less 8 pixels all round).
inline constexpr int SWITCH_MARGIN = 8;
} // namespace PanelLayout
