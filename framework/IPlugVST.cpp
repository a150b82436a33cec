/*
 * Adapts the plug-in to a host that sees every channel as a bus of its own and keeps state as
 * opaque chunks. A saved chunk starts with a magic and version header, followed by either the
 * present state (program) or all presets (bank). Saving a bank first stores the live state in the
 * current preset; loading one passes each initialised preset through the live plug-in, then
 * restores the current one.
 */
#include "framework/IPlugVST.h"

#include <cstring>
#include <new>

// Returns null when either allocation or Create fails; otherwise the caller receives the new
// object.
IPlugWrapper* IPlugVST::Make(const VmdHostCallbacks* host, PlugCreateProc create) {
  auto* wrapper = new (std::nothrow) IPlugVST(host);
  if (wrapper && !wrapper->Create(create)) {
    delete wrapper;
    wrapper = nullptr;
  }
  return wrapper;
}

void IPlugVST::GetInfo(VmdPluginInfo* info) {
  IPlugWrapper::GetInfo(info);
  info->busesArePerChannel = 1;
}

int IPlugVST::NBuses(int direction) const {
  if (direction == VMD_BUS_INPUT) return Plug()->NInChannels();
  if (direction == VMD_BUS_OUTPUT) return Plug()->NOutChannels();
  return 0;
}

bool IPlugVST::GetBusInfo(int direction, int index, VmdBusInfo* info) const {
  if (index < 0 || index >= NBuses(direction)) return false;
  std::memset(info, 0, sizeof *info);
  const bool input = direction == VMD_BUS_INPUT;
  CopyText(info->name, sizeof info->name, input ? Plug()->GetInputLabel(index) : Plug()->GetOutputLabel(index));
  info->channels = 1;
  // With a main capacity of 2 and four inputs, buses 0 and 1 are main, 2 and 3 auxiliary; outputs
  // are main at any index.
  info->kind = input && index >= MainChannelCapacity() ? VMD_BUS_AUX : VMD_BUS_MAIN;
  info->firstChannel = index;
  return true;
}

// Returns the position after the header, or 0 when the magic differs or the data is too short.
int IPlugVST::SkipChunkHeader(const ChunkBuffer& chunk) {
  char magic[4] = {};
  uint32_t version = 0;
  const int pos = chunk.Get(&version, chunk.GetBytes(magic, 4, 0));
  return pos > 0 && std::memcmp(magic, kChunkMagic, 4) == 0 ? pos : 0;
}

bool IPlugVST::WriteHostState(int kind, ChunkBuffer* chunk) {
  IPlugBase* plug = Plug();
  // The framework lock is recursive, so HostWriteState can take it again.
  IPlugBase::LockGuard lock(plug->Mutex());
  chunk->PutBytes(kChunkMagic, 4);
  chunk->Put(kChunkVersion);
  const int headerSize = chunk->Size();
  if (kind == VMD_STATE_PROGRAM) {
    // Success means the plug-in's own chunk arrived behind the header.
    return plug->HostWriteState(chunk) && chunk->Size() > headerSize;
  }
  if (kind != VMD_STATE_BANK) return false;
  // A bank: per preset a 32-bit name length, the name, an initialised byte and, when initialised, its chunk.
  plug->ModifyCurrentPreset();
  for (int i = 0; i < plug->NPresets(); ++i) {
    chunk->PutStr(plug->GetPresetName(i));
    const bool initialized = plug->IsPresetInitialized(i);
    chunk->Put(static_cast<uint8_t>(initialized ? 1 : 0));
    if (initialized) chunk->PutChunk(*plug->GetPresetChunk(i));
  }
  return true;
}

bool IPlugVST::SetState(int kind, const uint8_t* data, int64_t size) {
  if (size <= 0 || size > INT32_MAX) return false;
  const ChunkBuffer chunk(data, static_cast<int>(size));
  IPlugBase* plug = Plug();
  // A chunk without the header is read from its start.
  const int start = SkipChunkHeader(chunk);
  if (kind == VMD_STATE_PROGRAM) return plug->HostReadState(&chunk, start) > start;
  // Unlike a program, a bank must have the header.
  if (kind != VMD_STATE_BANK || start == 0) return false;
  IPlugBase::LockGuard lock(plug->Mutex());
  int pos = start;
  for (int i = 0; i < plug->NPresets() && pos >= 0; ++i) {
    std::string name;
    uint8_t initialized = 0;
    pos = chunk.Get(&initialized, chunk.GetStr(&name, pos));
    if (pos < 0) break;
    plug->SetPresetName(i, name.c_str());
    if (!initialized) continue;
    // The plug-in's reader finds where the preset's chunk ends; the preset keeps what it read.
    const int next = plug->HostReadState(&chunk, pos);
    // No progress counts as failure, since the next preset's start would be unknown; presets
    // already stored stay changed.
    if (next <= pos) {
      pos = -1;
      break;
    }
    // ModifyPreset captures the live state, so it must follow the read that put this preset there.
    plug->ModifyPreset(i);
    pos = next;
  }
  plug->RestorePreset(plug->GetCurrentPresetIdx());
  return pos > 0;
}
