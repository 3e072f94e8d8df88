#include "ui/screens/shell_slots.h"

namespace tillora {

ShellSlots defaultShellSlots()
{
    ShellSlots parts;
    return parts;
}

}  // namespace tillora
