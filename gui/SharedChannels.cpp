/*
 * A release store paired with an acquire load lets a reader of the pointer also see the table's
 * earlier set-up.
 */
#include "gui/SharedChannels.h"

#include <atomic>

namespace {
std::atomic<SharedChannels*> gInstalled{nullptr};
}

SharedChannels* InstalledSharedChannels() { return gInstalled.load(std::memory_order_acquire); }

void InstallSharedChannels(SharedChannels* channels) { gInstalled.store(channels, std::memory_order_release); }
