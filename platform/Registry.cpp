/*
 * Answers each registry read with nullopt, whatever the arguments.
 */
#include "platform/Registry.h"

std::optional<std::string> ReadMachineRegistryString(const std::string&, const std::string&, std::size_t) {
  return std::nullopt;
}
