// pagecontrols -- a page's controls as plain values for the binding engines'
// tests: check states, texts (with the limit a load set), selections, the
// items added, spin ranges and enabled and shown states, by control id.
#ifndef BV_TESTS_SUPPORT_PAGECONTROLS_H
#define BV_TESTS_SUPPORT_PAGECONTROLS_H

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/commands/dlgbind.h"

struct PageControls {
  std::map<int, int> checked, selection, enabled, shown, limit;
  std::map<int, std::string> text;
  std::map<int, std::vector<std::string>> items;
  std::map<int, std::pair<int, int>> spin;
  DialogControls c;

  PageControls() {
    c.dialog = this;
    c.checked = [](void *d, int id) { return self(d)->checked[id]; };
    c.setChecked = [](void *d, int id, int on) { self(d)->checked[id] = on; };
    c.text = [](void *d, int id, char *out, int size) {
      std::snprintf(out, (size_t)size, "%s", self(d)->text[id].c_str());
    };
    c.setText = [](void *d, int id, const char *t, int limit) {
      self(d)->text[id] = t;
      self(d)->limit[id] = limit;
    };
    c.selection = [](void *d, int id) {
      auto it = self(d)->selection.find(id);
      return it == self(d)->selection.end() ? -1 : it->second;
    };
    c.setSelection = [](void *d, int id, int index) { self(d)->selection[id] = index; };
    c.addSpin = [](void *d, int id, int min, int max) { self(d)->spin[id] = {min, max}; };
    c.enable = [](void *d, int id, int on) { self(d)->enabled[id] = on; };
    c.show = [](void *d, int id, int on) { self(d)->shown[id] = on; };
    c.addItem = [](void *d, int id, const char *t) { self(d)->items[id].push_back(t); };
  }
  PageControls(const PageControls &) = delete;
  static PageControls *self(void *d) { return (PageControls *)d; }
  const DialogControls *operator&() const { return &c; }
};

#endif
