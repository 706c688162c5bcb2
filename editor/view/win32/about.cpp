// about (Windows side) -- the build number from the program's own image and
// the about box 261: the version lines, the memory state, and the small icon
// whose eyes follow the pointer (a click wakes it, a double click makes it
// bounce, circling it makes it dizzy).
#include "editor/view/about.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wwindow.h"

// Counts up a build number from the running image and runs the modal about box with its animated
// icon. PlatformAboutDialog starts the sound and the dialog; initAbout resets the shared Icon
// state, loads the icons, fills the text lines, puts IconProc in front of the icon control's own
// procedure and starts the timer. Each tick goes through AboutProc to aboutStep, which feeds the
// pointer position to the quadrant counter, asks for repaints, moves a bouncing icon and now and
// then refreshes the memory lines. IconProc changes the awake and bouncing flags that these steps
// read, so Icon has to be reset before the first tick or paint.
MODULE_ID("aboutwin", 1);

// ---- the build number ------------------------------------------------------------------

uint32_t BuildNumber() {
  // The module handle of the program is the address its image is loaded at, so the headers and
  // sections below are read straight from memory, with section offsets added to base. A missing
  // DOS or NT signature gives 0.
  const char *base = (const char *)GetModuleHandleA(nullptr);
  const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
  const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return 0;
  const IMAGE_SECTION_HEADER *s = IMAGE_FIRST_SECTION(nt);
  uint32_t total = 0;
  for (int i = 0; i < nt->FileHeader.NumberOfSections; i++, s++) {
    // Only initialised, non-executable sections are scanned; code is passed over.
    if (!(s->Characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA)) continue;
    if (s->Characteristics & IMAGE_SCN_MEM_EXECUTE) continue;
    uint32_t sum = 0;
    // The smaller size bounds the scan: raw data is padded to the file alignment, while a larger
    // virtual size only adds zero fill. With VirtualSize 0x1234 and SizeOfRawData 0x1400, 0x1234
    // bytes are scanned.
    size_t size = s->Misc.VirtualSize < s->SizeOfRawData ? s->Misc.VirtualSize : s->SizeOfRawData;
    ScanModuleIds(base + s->VirtualAddress, size, nullptr, &sum);
    total += sum;
  }
  return total;
}

// ---- the memory state ----------------------------------------------------------------------

static unsigned long ShownTotal = ~0ul, ShownFree = ~0ul;

// Writes a line only when its kilobyte figure differs from the one last shown, which avoids
// needless redraws. A null d only forgets the shown figures, so the next call writes both lines.
static void ShowMemoryStatus(HWND d) {
  if (!d) {
    ShownTotal = ShownFree = ~0ul;
    return;
  }
  MEMORYSTATUS m = {};
  m.dwLength = sizeof m;
  GlobalMemoryStatus(&m);
  char text[96];
  unsigned long total = (unsigned long)(m.dwTotalPhys / 1024), avail = (unsigned long)(m.dwAvailPhys / 1024);
  if (total != ShownTotal) {
    std::snprintf(text, sizeof text, "　　物理メモリ %6lu キロバイト", total);
    SetDlgItemTextA(d, IDC_ABOUT_MEMORY, text);
    ShownTotal = total;
  }
  if (avail != ShownFree) {
    std::snprintf(text, sizeof text, "空き物理メモリ %6ld キロバイト", (long)avail);
    SetDlgItemTextA(d, IDC_ABOUT_FREE, text);
    ShownFree = avail;
  }
}

// ---- the icon ---------------------------------------------------------------------------------

namespace {
struct IconState {
  int quadrant[4];
  int columns, rows;
  int dizzy;        // spells so far, from 1
  int awake, bouncing;
  int stepX, stepY;
  int lastQuadrant;
  DWORD lastChange, lastBounce;
  POINT lastPointer;
};
IconState Icon;
WNDPROC IconDefault;
HICON IconAwake, IconSleep;
enum { ICON_SIZE = 32, ABOUT_TIMER = 1, ABOUT_TICK_MS = 80, WMU_ABOUT_STEP = 3024 };
}  // namespace

// The state of a new box: asleep, one pair of eyes, no quadrant visited yet. lastQuadrant is -1 so
// that the first quadrant entered counts, whichever it is.
static void resetIcon() {
  Icon = IconState{};
  Icon.columns = Icon.rows = 1;
  Icon.dizzy = 1;
  Icon.lastQuadrant = -1;
}

// The pupil of the eye centred at (cx, cy) walks from the centre towards the
// pointer while (dx² d + dy² c) stays below e.
static void pupilPlace(int cx, int cy, POINT to, int *px, int *py) {
  int d = 4, c = 3, e = 10;
  // The limits shrink with the eyes. For the single pair, sideways movement ends at 2 pixels
  // (2*2*6 = 24, but 3*3*6 = 54 reaches 36) and vertical movement at 5 (25, but 36 stops). In the
  // 2 by 4 layout the first step already reaches 1, so the pupils stay centred.
  if (Icon.columns == 1 && Icon.rows == 1) d = 6, c = 1, e = 36;
  else if (Icon.columns == 2 && Icon.rows == 2) d = 4, c = 1, e = 10;
  else if (Icon.columns == 2 && Icon.rows == 4) d = 1, c = 1, e = 1;
  int dx = to.x - cx, dy = to.y - cy;
  // The longer axis sets the number of steps, so no step moves more than one pixel on either axis
  // and the pupil stops at the last point inside the limit.
  int steps = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
  *px = cx, *py = cy;
  for (int i = 1; i <= steps; i++) {
    int x = dx * i / steps, y = dy * i / steps;
    if (x * x * d + y * y * c >= e) break;
    *px = cx + x, *py = cy + y;
  }
}

static void paintIcon(HWND w, HDC dc) {
  RECT r = {0, 0, ICON_SIZE, ICON_SIZE};
  if (!Icon.awake) {
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DrawIconEx(dc, 0, 0, IconSleep ? IconSleep : IconAwake, ICON_SIZE, ICON_SIZE, 0, nullptr, DI_NORMAL);
    return;
  }
  // The eyes are drawn into a memory bitmap and copied over in one go, so the frequent repaints
  // don't flicker.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, ICON_SIZE, ICON_SIZE);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  POINT pointer;
  GetCursorPos(&pointer);
  ScreenToClient(w, &pointer);
  int cw = ICON_SIZE / Icon.columns, ch = ICON_SIZE / Icon.rows;
  // The pupil radius is 4 with one column and 2 with two; the four-row layout, whose eyes are only
  // 8 pixels high, uses 1.
  int radius = Icon.rows == 4 ? 1 : cw / 8;
  HGDIOBJ oldPen = SelectObject(mem, GetStockObject(BLACK_PEN));
  for (int row = 0; row < Icon.rows; row++) {
    for (int col = 0; col < Icon.columns; col++) {
      for (int eye = 0; eye < 2; eye++) {
        int left = col * cw + eye * cw / 2, top = row * ch;
        SelectObject(mem, GetStockObject(WHITE_BRUSH));
        Ellipse(mem, left, top, left + cw / 2, top + ch);
        int px, py;
        pupilPlace(left + cw / 4, top + ch / 2, pointer, &px, &py);
        SelectObject(mem, GetStockObject(BLACK_BRUSH));
        Ellipse(mem, px - radius, py - radius, px + radius + 1, py + radius + 1);
      }
    }
  }
  SelectObject(mem, oldPen);
  BitBlt(dc, 0, 0, ICON_SIZE, ICON_SIZE, mem, 0, 0, SRCCOPY);
  // The bitmap has to be deselected before it can be deleted; the stock pens and brushes need no
  // deletion.
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

// Where the pointer stands around the icon: 0 upper right, 1 upper left, 2
// lower left, 3 lower right; -1 inside the icon's own rows or columns.
static int pointerQuadrant(HWND icon, POINT screen) {
  RECT r;
  GetWindowRect(icon, &r);
  if ((screen.x >= r.left && screen.x < r.right) || (screen.y >= r.top && screen.y < r.bottom)) return -1;
  bool right = screen.x >= r.right, up = screen.y < r.top;
  return up ? (right ? 0 : 1) : (right ? 3 : 2);
}

// Counts changes of quadrant rather than time spent in one, so resting or returning to the same
// corner adds nothing. A dizzy spell needs at least six entries into each of the four quadrants,
// with no more than 500 ms between successive changes.
static void countQuadrant(HWND dlg, HWND icon, POINT screen) {
  // While the message box below is open it disables the dialog, yet timer ticks still arrive; this
  // test keeps them from counting or opening a second box.
  if (!IsWindowEnabled(dlg) || GetForegroundWindow() != dlg) return;
  int q = pointerQuadrant(icon, screen);
  if (q < 0 || q == Icon.lastQuadrant) return;
  DWORD now = GetTickCount();
  if (now - Icon.lastChange > 500)
    for (int &c : Icon.quadrant) c = 0;
  Icon.lastChange = now;
  Icon.lastQuadrant = q;
  Icon.quadrant[q]++;
  for (int c : Icon.quadrant)
    if (c <= 5) return;
  // Cleared before the message box, so the next spell starts from nothing.
  for (int &c : Icon.quadrant) c = 0;
  MessageBoxA(dlg, Icon.dizzy >= 6 ? "健康のため目の回しすぎにご注意ください" : "目が回りました",
              "ＢＶ", MB_OK | MB_ICONINFORMATION);
  // Spells 2, 3 and 4 raise dizzy to 3, 4 and 5 and switch to 2, 4 and 8 pairs of eyes. The layout
  // then stays, and from the sixth spell on the other message is shown.
  Icon.dizzy++;
  if (Icon.dizzy == 3) Icon.columns = 1, Icon.rows = 2;
  if (Icon.dizzy == 4) Icon.columns = 2, Icon.rows = 2;
  if (Icon.dizzy == 5) Icon.columns = 2, Icon.rows = 4;
}

static void bounceStep(HWND dlg, HWND icon) {
  DWORD now = GetTickCount();
  // WMU_ABOUT_STEP can also lead here, so the speed is held by the clock and not by the number of
  // calls.
  if (now - Icon.lastBounce < ABOUT_TICK_MS) return;
  Icon.lastBounce = now;
  RECT client, r;
  GetClientRect(dlg, &client);
  GetWindowRect(icon, &r);
  MapWindowPoints(nullptr, dlg, (POINT *)&r, 2);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = r.left + Icon.stepX, y = r.top + Icon.stepY;
  // The step is reversed at an edge and the position clamped to it. With a client width of 300, an
  // icon at 267 and a step of 3, x becomes 270; 270 + 32 passes 300, so the step turns to -3 and x
  // to 268.
  if (x < 0 || x + w > client.right) Icon.stepX = -Icon.stepX;
  if (y < 0 || y + h > client.bottom) Icon.stepY = -Icon.stepY;
  x = x < 0 ? 0 : x + w > client.right ? client.right - w : x;
  y = y < 0 ? 0 : y + h > client.bottom ? client.bottom - h : y;
  SetWindowPos(icon, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static LRESULT CALLBACK IconProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR: return TRUE;
    // Posing as a caption lets the system do the dragging, and is why clicks arrive as the
    // non-client messages handled below.
    case WM_NCHITTEST: return HTCAPTION;  // dragged inside the dialog
    case WM_NCLBUTTONDOWN:
      if (!Icon.awake) {
        Icon.awake = 1;
        InvalidateRect(w, nullptr, FALSE);
      }
      // Passed on to the default handling, which starts the drag.
      break;
    case WM_NCLBUTTONDBLCLK:
      Icon.bouncing = !Icon.bouncing;
      Icon.stepX = Icon.stepY = 3;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      paintIcon(w, dc);
      EndPaint(w, &ps);
      return 0;
    }
  }
  return CallWindowProcA(IconDefault, w, msg, wp, lp);
}

// ---- the dialog --------------------------------------------------------------------------------

static void initAbout(HWND d) {
  resetIcon();
  InitDialogTitle((WindowRef)d);
  // The figures remembered from an earlier box would otherwise leave this box's lines unwritten
  // when memory has not changed.
  ShowMemoryStatus(nullptr);
  ShowMemoryStatus(d);
  HINSTANCE inst = GetModuleHandleA(nullptr);
  IconAwake = LoadIconA(inst, MAKEINTRESOURCEA(ICON_FRAME));
  IconSleep = LoadIconA(inst, MAKEINTRESOURCEA(ICON_ABOUT));
  HWND icon = GetDlgItem(d, IDC_ABOUT_ICON);
  ShowWindow(GetDlgItem(d, IDC_ABOUT_SPARE), SW_HIDE);
  if (icon) {
    SendMessageA(icon, STM_SETICON, (WPARAM)IconAwake, 0);
    IconDefault = (WNDPROC)SetWindowLongPtrA(icon, GWLP_WNDPROC, (LONG_PTR)IconProc);
    SetWindowPos(icon, nullptr, 0, 0, ICON_SIZE, ICON_SIZE, SWP_NOMOVE | SWP_NOZORDER);
  }
  char line[128];
  VersionLine(line, sizeof line, BuildNumber());
  SetDlgItemTextA(d, IDC_ABOUT_VERSION, line);
  char macro[256] = "";
  MacroLibraryVersion(macro);
  macro[sizeof macro - 1] = 0;  // the library's text is outside input
  LibraryVersionLine(macro, DictionaryLibraryVersion, line, sizeof line);
  SetDlgItemTextA(d, IDC_ABOUT_LIBRARIES, line);
  SetTimer(d, ABOUT_TIMER, ABOUT_TICK_MS, nullptr);
}

static void aboutStep(HWND d) {
  HWND icon = GetDlgItem(d, IDC_ABOUT_ICON);
  if (!icon) return;
  POINT p;
  GetCursorPos(&p);
  countQuadrant(d, icon, p);
  if (Icon.awake && (p.x != Icon.lastPointer.x || p.y != Icon.lastPointer.y))
    InvalidateRect(icon, nullptr, FALSE);
  Icon.lastPointer = p;
  // While the icon bounces its own movement changes the quadrants, so the counts are kept at zero.
  if (Icon.bouncing) {
    for (int &c : Icon.quadrant) c = 0;
    bounceStep(d, icon);
  }
  static int ticks;
  // Every twelfth step, about once a second at 80 ms a tick.
  if (++ticks % 12 == 0) ShowMemoryStatus(d);
}

static INT_PTR CALLBACK AboutProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: initAbout(d); return TRUE;
    case WM_TIMER:
    case WMU_ABOUT_STEP:
      aboutStep(d);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        KillTimer(d, ABOUT_TIMER);
        EndDialog(d, -1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The system's start-up sound, played while the box is up (Windows 4 and
// later; a missing sound plays nothing).
static void PlayStartSound() {
  if (!IsWindows4()) return;
  char path[MAX_PATH + 40];
  UINT n = GetWindowsDirectoryA(path, MAX_PATH);
  // A result of MAX_PATH or more means the directory did not fit. The 40 spare bytes hold the
  // 30-character suffix and its zero.
  if (!n || n >= MAX_PATH) return;
  std::snprintf(path + n, sizeof path - n, "%s", "\\media\\The Microsoft Sound.wav");
  PlaySoundA(path, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

void PlatformAboutDialog() {
  PlayStartSound();
  DoDialog((const void *)AboutProc, DLG_ABOUT, Host.activeDocWindow());
  if (IconAwake) DestroyIcon(IconAwake);
  if (IconSleep) DestroyIcon(IconSleep);
  IconAwake = IconSleep = nullptr;
}
