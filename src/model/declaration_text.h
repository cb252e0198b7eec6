// Declarations and function definitions written back as modelling-language
// source (new syntax), so that the grammar can read them again.
#pragma once

#include <string>

#include "model/declarations.h"

namespace VESK {

// "TYPE NAME[dims] = init", without the closing ";".
std::string variableDeclarationText(const variabledef_t& variable);
// The whole definition, from the return type to the closing brace.
std::string writeFunctionDefinition(const functiondef_t& function);
// Declarator of a name of the given type: prefixes and element type, then
// "&" for a reference, the name, then the array dimensions.
std::string declaratorText(const type_t& type, const std::string& name);

}  // namespace VESK
