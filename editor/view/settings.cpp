// settings -- the settings store over the profile engine or a registry set.
// Owns RegistryLoadNum and the registry handles it gives out.
//
// A profile handle is the engine's own (buffer set).  A registry handle is a
// zeroed ProfileHandle with no buffer, whose fields mean:
//   spare       the registry key now open (0: none); at most one per handle;
//   lineNumber  -1 when the section last named could not be opened, so that
//               "" reads of it give "" and "" writes are dropped instead of
//               going to the key of an earlier section; 0 otherwise.
// The registry's own calls are in win32/settings.cpp (none on the host).
#include "editor/view/settings.h"

#include <cstdio>
#include <cstdlib>

#include "lib/modid.h"

MODULE_ID("settings", 1);

int RegistryLoadNum;  // 0: profile files

static bool IsRegistryHandle(const ProfileHandle *h) { return h->buffer == nullptr; }

static ProfileHandle *NewRegistryHandle() {
  return (ProfileHandle *)calloc(1, sizeof(ProfileHandle));
}

ProfileHandle *SettingsOpenRead(const char *profileName) {
  if (RegistryLoadNum) return NewRegistryHandle();
  ProfileHandle *h = ProfileOpen(profileName);
  if (h && h->file == BV_NO_FILE) {  // no profile: the caller keeps its defaults
    ProfileClose(h);
    return nullptr;
  }
  return h;
}

ProfileHandle *SettingsOpenWrite(const char *profileName) {
  if (RegistryLoadNum) return NewRegistryHandle();
  return ProfileOpen(profileName);
}

// The key for section on a registry handle, opened (or created) when the
// section is named or no key is open yet; 0 when it cannot be had.
static uintptr_t SectionKey(ProfileHandle *h, const char *section, int create) {
  if (section[0] == 0) {
    if (h->lineNumber < 0) return 0;
    if (h->spare) return h->spare;
  }
  uintptr_t key = RegistryOpenSection(RegistryLoadNum, section, create);
  if (h->spare) RegistryCloseKey(h->spare);
  h->spare = key;
  h->lineNumber = key ? 0 : -1;
  return key;
}

void SettingsReadString(ProfileHandle *h, const char *section, const char *key, char *out,
                        int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!h || !section || !key) return;
  if (!IsRegistryHandle(h)) {
    ProfileReadString(h, section, key, out, size);
    return;
  }
  uintptr_t k = SectionKey(h, section, 0);
  if (k && RegistryQueryString(k, key, out, size) != 0) out[0] = 0;
}

void SettingsWriteString(ProfileHandle *h, const char *section, const char *key,
                         const char *value) {
  if (!h || !section || !key || !value) return;
  if (!IsRegistryHandle(h)) {
    ProfileWriteString(h, section, key, value);
    return;
  }
  uintptr_t k = SectionKey(h, section, 1);
  if (k) RegistrySetString(k, key, value);
}

static void FreeRegistryHandle(ProfileHandle *h) {
  if (h->spare) RegistryCloseKey(h->spare);
  free(h);
}

int SettingsCloseSave(ProfileHandle *h, const char *profileName) {
  if (!h) return 0;
  if (!IsRegistryHandle(h)) return ProfileSave(h, profileName);
  FreeRegistryHandle(h);
  return 1;
}

void SettingsClose(ProfileHandle *h) {
  if (!h) return;
  if (IsRegistryHandle(h))
    FreeRegistryHandle(h);
  else
    ProfileClose(h);
}

int RegistrySetExists(int n) {
  uintptr_t key = RegistryOpenSection(n, "System", 0);
  if (!key) return 0;
  RegistryCloseKey(key);
  return 1;
}

void SettingsTimeText(const LocalDate *date, const LocalTime *time, char *out) {
  snprintf(out, SETTINGS_TIME_SIZE, "%2u/%2u/%2u %02u:%02u:%02u", (unsigned)(date->year % 100),
           (unsigned)date->month, (unsigned)date->day, (unsigned)time->hour,
           (unsigned)time->minute, (unsigned)time->second);
}

void WriteSystemTime(ProfileHandle *h) {
  LocalDate date;
  LocalTime time;
  GetLocalDateTime(&date, &time);
  char text[SETTINGS_TIME_SIZE];
  SettingsTimeText(&date, &time, text);
  SettingsWriteString(h, "System", "time", text);
}
