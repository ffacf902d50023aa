// Placeholder until machine identity is built.
#include "identity/machine_serial.h"
namespace tavik {
std::string MachineSerial::to_text() const { return {}; }
MachineSerial compute_machine_serial(const HardwareIdentity&) { return {}; }
}
