// The graticule and the scale bar: steps that read well.
#pragma once

#include <string>

namespace marovel {

// The step of the graticule's lines in degrees for a view that spans `span`
// degrees over `pixels` pixels: one of 1, 2, 5 times a power of ten, or 15,
// 30, 45 or 90, with lines at least minGap pixels apart.
double GraticuleStep(double span, double pixels, double minGap);

// A degree label: "12°E", "0.5°S", "0°", with as many decimals as the step
// has.
std::string DegreeLabel(double degrees, double step, bool latitude);

// The longest scale-bar length of 1, 2 or 5 times a power of ten metres that
// is at most maxMetres.
double ScaleBarMetres(double maxMetres);
// Its label: "500 m", "2 km", "0.5 m".
std::string ScaleBarLabel(double metres);

}  // namespace marovel
