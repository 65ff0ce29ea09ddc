#pragma once

// The palette's standard primary shades, by name, for records that choose a
// colour without drawing it; `Colors::primary` gives the colour itself.
enum class PrimaryShade { green, red, orange, blue, pink, purple };
