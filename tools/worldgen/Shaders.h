// Shaders: the vertex-shader texts of the archive, for the river ribbons and the grass blades.
//
// Written for the vs.1.1 assembler with the registers the program sets: constants are never
// defined in the text (the program loads every one of them), and each instruction reads at most one
// constant register and one input register.
#pragma once

#include <string>

namespace worldgen {

std::string RiverShaderText();
std::string GrassShaderText();

}  // namespace worldgen
