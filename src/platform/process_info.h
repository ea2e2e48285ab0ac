#pragma once
// Facts about programs and this process: where an external program is
// found, and how much processor time this process has used.
#include <string>

namespace lumo {

// The full path of the external program `name`: the file of that name in
// the folder of the running executable when it is executable, else the
// first one on PATH; empty when neither exists.
std::string FindProgram(const std::string& name);

// Processor time (user plus system) this process has used so far, in
// seconds, over all its threads; its ended children are not counted.
double ProcessCpuSeconds();

}  // namespace lumo
