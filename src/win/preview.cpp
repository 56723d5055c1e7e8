/*
 * Shows the current layout in a child window and turns mouse, wheel and menu input into calls on a
 * model, which keeps the view and the selection. A timer hands the model the layout path and the
 * present request, and the window is redrawn when the model answers that this is needed. Painting
 * goes from WM_PAINT through the model to GdiScenePainter, which translates the drawing calls into
 * GDI on a memory bitmap that is then copied to the screen. The context menu selects at its
 * position first, and its commands pass the selected number to the marker_ callback.
 */
#include "win/preview.h"

#include <windowsx.h>

#include <cmath>
#include <vector>

#include "operations/strand.h"
#include "pages/page_cycle.h"
#include "win/win_text.h"

namespace nahtstein::win {

namespace {

constexpr wchar_t kClassName[] = L"NahtsteinVorschau";
constexpr UINT_PTR kRefreshTimer = 1;
// In milliseconds: changes of the layout or the request are looked for about five times a second.
constexpr UINT kRefreshMs = 200;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(double v) { return static_cast<int>(std::lround(v)); }
POINT ToPoint(PixelPoint p) { return {Round(p.x), Round(p.y)}; }

// GDI has no translucent pens: a colour with alpha is mixed with the white paper.
COLORREF OnWhite(PaintColour c) {
  // The + 127 rounds the division to the nearest value. For v = 200 and a = 51 this is (10200 +
  // 52020 + 127) / 255 = 244; a = 255 returns v itself and a = 0 gives white.
  const auto mix = [&](uint8_t v) { return static_cast<BYTE>((v * c.a + 255 * (255 - c.a) + 127) / 255); };
  return RGB(mix(c.r), mix(c.g), mix(c.b));
}

// The drawing's calls in GDI: pens and brushes made as asked, lines as one PolyPolyline,
// translucent fills with GdiAlphaBlend. GDI does not smooth; Antialias has no effect.
class GdiScenePainter final : public ScenePainter {
 public:
  // Keeps what was selected in the DC so that the destructor can put it back, and starts with
  // neither pen nor brush. The font stays the caller's; with a null font the DC keeps its own.
  GdiScenePainter(HDC dc, int width, int height, HFONT font) : dc_(dc), width_(width), height_(height) {
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT);
    if (font) oldFont_ = SelectObject(dc_, font);
    oldPen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
    oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  }
  ~GdiScenePainter() override {
    // The old objects go back first, because GDI objects must not be deleted while they are
    // selected into a DC.
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }
  GdiScenePainter(const GdiScenePainter&) = delete;
  GdiScenePainter& operator=(const GdiScenePainter&) = delete;

  void Antialias(bool) override {}
  void Clear(PaintColour colour) override {
    HBRUSH b = CreateSolidBrush(OnWhite(colour));
    RECT r{0, 0, width_, height_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  void SetPen(const PaintPen& pen) override {
    penSpec_ = pen;
    hasPen_ = true;
    HPEN made = nullptr;
    const COLORREF colour = OnWhite(pen.colour);
    // Width 0 gives a pen one pixel wide at any scale. A dashed pen takes the other branch even at
    // width 0, where the width is raised to at least 1, so that the dash lengths are not zero;
    // width 2 gives dashes of 8 and gaps of 4.
    if (pen.width <= 0 && !pen.dashed) {
      made = CreatePen(PS_SOLID, 0, colour);
    } else {
      const DWORD width = static_cast<DWORD>(std::max(1, Round(pen.width)));
      LOGBRUSH lb{BS_SOLID, colour, 0};
      DWORD style = PS_GEOMETRIC | (pen.roundCap ? PS_ENDCAP_ROUND | PS_JOIN_ROUND : PS_ENDCAP_SQUARE | PS_JOIN_MITER);
      if (pen.dashed) {
        // As the Qt window dashes: four widths drawn, two left out.
        const DWORD dashes[2] = {4 * width, 2 * width};
        made = ExtCreatePen(style | PS_USERSTYLE, width, &lb, 2, dashes);
      } else {
        made = ExtCreatePen(style | PS_SOLID, width, &lb, 0, nullptr);
      }
    }
    // The new pen replaces the old one in the DC before the old one is deleted; SetBrush keeps the
    // same order.
    SelectObject(dc_, made);
    if (pen_) DeleteObject(pen_);
    pen_ = made;
  }
  void NoPen() override {
    hasPen_ = false;
    SelectObject(dc_, GetStockObject(NULL_PEN));
  }
  void SetBrush(PaintColour colour) override {
    brushColour_ = colour;
    hasBrush_ = true;
    HBRUSH made = CreateSolidBrush(OnWhite(colour));
    // For a colour with alpha the null brush is selected, so that Rectangle does not paint an
    // opaque fill over what Rect has just blended. brushColour_ keeps the alpha for that blending.
    SelectObject(dc_, colour.a == 255 ? made : GetStockObject(NULL_BRUSH));
    if (brush_) DeleteObject(brush_);
    brush_ = made;
  }
  void NoBrush() override {
    hasBrush_ = false;
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
  }
  void Lines(std::span<const PixelLine> lines) override {
    if (lines.empty()) return;
    // points_ and counts_ are members so that their memory is reused from call to call; their
    // contents last only until the next drawing call.
    points_.clear();
    for (const PixelLine& l : lines) {
      points_.push_back(ToPoint(l.from));
      points_.push_back(ToPoint(l.to));
    }
    // Two points for each line, so PolyPolyline does not join one line to the next.
    counts_.assign(lines.size(), 2);
    PolyPolyline(dc_, points_.data(), counts_.data(), static_cast<DWORD>(counts_.size()));
  }
  void Points(std::span<const PixelPoint> points) override {
    if (!hasPen_) return;
    const COLORREF colour = OnWhite(penSpec_.colour);
    const double width = std::max(1.0, penSpec_.width);
    if (width <= 1) {
      for (const PixelPoint& p : points) SetPixelV(dc_, Round(p.x), Round(p.y), colour);
      return;
    }
    // A dot is the pen's end: round or square, as wide as the pen.
    HBRUSH dot = CreateSolidBrush(colour);
    // Width and colour of the dot come from the fill alone, so the pen is taken out for the loop;
    // pen and brush are both put back afterwards, as later calls rely on the selected ones.
    HGDIOBJ oldBrush = SelectObject(dc_, dot);
    HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
    const double r = width / 2;
    for (const PixelPoint& p : points) {
      // GDI leaves out the right and bottom edge, and one more pixel without a pen. For p.x = 10
      // and width 4, l is 8 and rr is 13, which fills the pixels 8 to 11: four, as asked.
      const int l = Round(p.x - r), t = Round(p.y - r), rr = Round(p.x + r) + 1, b = Round(p.y + r) + 1;
      if (penSpec_.roundCap)
        ::Ellipse(dc_, l, t, rr, b);
      else
        Rectangle(dc_, l, t, rr, b);
    }
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(dot);
  }
  void Polyline(std::span<const PixelPoint> points) override {
    Take(points);
    ::Polyline(dc_, points_.data(), static_cast<int>(points_.size()));
  }
  void Polygon(std::span<const PixelPoint> points) override {
    Take(points);
    ::Polygon(dc_, points_.data(), static_cast<int>(points_.size()));
  }
  void Ellipse(PixelPoint centre, double rx, double ry) override {
    ::Ellipse(dc_, Round(centre.x - rx), Round(centre.y - ry), Round(centre.x + rx) + 1, Round(centre.y + ry) + 1);
  }
  void Rect(PixelPoint topLeft, PixelPoint bottomRight) override {
    // The corners may come in any order; sorting them keeps width and height from being negative,
    // which Translucent would take as nothing to fill.
    const int l = Round(std::min(topLeft.x, bottomRight.x)), r = Round(std::max(topLeft.x, bottomRight.x));
    const int t = Round(std::min(topLeft.y, bottomRight.y)), b = Round(std::max(topLeft.y, bottomRight.y));
    // The fill is blended before Rectangle draws, so the outline lies on top of it in full colour.
    if (hasBrush_ && brushColour_.a < 255) Translucent(l, t, r - l, b - t);
    Rectangle(dc_, l, t, r + 1, b + 1);
  }
  void Text(PixelPoint at, std::string_view utf8) override {
    // Text takes the pen's colour, or black after NoPen. The point is the left end of the
    // baseline, through the alignment set in the constructor.
    SetTextColor(dc_, hasPen_ ? OnWhite(penSpec_.colour) : RGB(0, 0, 0));
    const std::wstring text = Wide(utf8);
    TextOutW(dc_, Round(at.x), Round(at.y), text.c_str(), static_cast<int>(text.size()));
  }

 private:
  void Take(std::span<const PixelPoint> points) {
    points_.clear();
    for (const PixelPoint& p : points) points_.push_back(ToPoint(p));
  }
  // The brush's colour laid over what is drawn, with its alpha.
  void Translucent(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // A bitmap of one pixel in the brush's colour is stretched over the whole area. The blend uses
    // one constant alpha, so the unmixed colour is needed here, not the one from OnWhite.
    HDC one = CreateCompatibleDC(dc_);
    HBITMAP pixel = CreateCompatibleBitmap(dc_, 1, 1);
    HGDIOBJ old = SelectObject(one, pixel);
    SetPixelV(one, 0, 0, RGB(brushColour_.r, brushColour_.g, brushColour_.b));
    BLENDFUNCTION blend{AC_SRC_OVER, 0, brushColour_.a, 0};
    GdiAlphaBlend(dc_, x, y, w, h, one, 0, 0, 1, 1, blend);
    SelectObject(one, old);
    DeleteObject(pixel);
    DeleteDC(one);
  }

  HDC dc_;
  int width_, height_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  PaintPen penSpec_;
  bool hasPen_ = false;
  PaintColour brushColour_;
  bool hasBrush_ = false;
  std::vector<POINT> points_;
  std::vector<DWORD> counts_;
};

}  // namespace

CPreview::CPreview(AppState& state) : state_(state) {}

CPreview::~CPreview() {
  // The window goes before the font, which Paint uses. WM_NCDESTROY clears hwnd_, so a window
  // already destroyed with its parent is not destroyed again.
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

HWND CPreview::Create(HWND parent) {
  // The initialiser of the static runs once, so the class is registered a single time however many
  // previews are created; a failure is remembered too, and each later Create then returns null.
  static const ATOM registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CPreview::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  if (!registered) return nullptr;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"Vorschau", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 10,
                          10, parent, nullptr, GetModuleHandleW(nullptr), this);
  // The timer ends with the window, so nothing has to stop it.
  if (hwnd_) SetTimer(hwnd_, kRefreshTimer, kRefreshMs, nullptr);
  return hwnd_;
}

LRESULT CALLBACK CPreview::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CPreview*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Set here because CreateWindowExW sends further messages, WM_SIZE among them, before it
    // returns, and Handle uses hwnd_.
    self->hwnd_ = window;
  }
  auto* self = reinterpret_cast<CPreview*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // With the pointer cleared, a message that still arrives goes to DefWindowProcW and no longer
    // to this object.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT CPreview::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kRefreshTimer) Refresh();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam) Refresh();
      break;
    case WM_SIZE:
      model_.SetViewSize(LOWORD(lParam), HIWORD(lParam));
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the drawing covers everything
    case WM_PAINT:
      Paint();
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel message carries screen coordinates, unlike the button and move messages, so they
      // are converted before the model zooms at that point.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd_, &at);
      // Dividing as double keeps parts of a notch from fine wheels: 240 gives 2.0 and 60 gives
      // 0.5.
      model_.ZoomAt({static_cast<double>(at.x), static_cast<double>(at.y)},
                    GET_WHEEL_DELTA_WPARAM(wParam) / static_cast<double>(WHEEL_DELTA));
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      // With the capture the drag goes on outside the window; the coordinates can then be
      // negative, which GET_X_LPARAM and GET_Y_LPARAM preserve.
      SetCapture(hwnd_);
      captured_ = true;
      model_.Press({static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam))});
      return 0;
    case WM_MOUSEMOVE:
      if (captured_ && (wParam & MK_LBUTTON) &&
          model_.DragTo({static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam))}))
        InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      if (captured_) {
        // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED.
        captured_ = false;
        ReleaseCapture();
      }
      if (model_.Release({static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam))}))
        InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window may take the capture in mid-drag; later moves then no longer reach DragTo.
      captured_ = false;
      return 0;
    case WM_CONTEXTMENU:
      ContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kToStart || LOWORD(wParam) == kToEnd) {
        PutIntoMarker(LOWORD(wParam) == kToStart);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void CPreview::Refresh() {
  // While hidden, a loaded model is left alone to save the work; one that has not loaded yet is
  // still filled. IsWindowVisible is also false when a parent is hidden.
  if (!hwnd_ || (!IsWindowVisible(hwnd_) && model_.Loaded())) return;
  RECT r;
  GetClientRect(hwnd_, &r);
  model_.SetViewSize(r.right, r.bottom);
  if (model_.Refresh(state_.currentLayoutPath, source_ ? source_() : PreviewRequest{}))
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void CPreview::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT r;
  GetClientRect(hwnd_, &r);
  // Drawn into a picture first, so that a repaint does not flicker.
  HDC memory = CreateCompatibleDC(dc);
  // At least one pixel each way, so that there is a picture to draw on even when the client area
  // is empty.
  HBITMAP picture = CreateCompatibleBitmap(dc, std::max(1L, r.right), std::max(1L, r.bottom));
  HGDIOBJ old = SelectObject(memory, picture);
  {
    // The inner block ends the painter, which puts the DC's own pen, brush and font back before
    // the caption is drawn and the DC is deleted.
    GdiScenePainter painter(memory, r.right, r.bottom, font_);
    model_.Paint(painter);
  }
  const std::wstring caption = Wide(model_.Caption());
  if (!caption.empty()) {
    HGDIOBJ oldFont = font_ ? SelectObject(memory, font_) : nullptr;
    RECT box{6, 6, r.right - 6, r.bottom - 6};
    // This first call only measures and shrinks box to the text. A text of 80 by 16 gives a box
    // from (6, 6) to (86, 22) and a white ground from (4, 4) to (88, 24).
    DrawTextW(memory, caption.c_str(), static_cast<int>(caption.size()), &box, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
    RECT back{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
    FillRect(memory, &back, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    // The painter left baseline alignment in the DC, while DrawTextW places the text in its box
    // from the top.
    SetTextAlign(memory, TA_TOP | TA_LEFT);
    DrawTextW(memory, caption.c_str(), static_cast<int>(caption.size()), &box, DT_NOPREFIX | DT_LEFT);
    if (oldFont) SelectObject(memory, oldFont);
  }
  BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
  // The picture must be out of the DC before it can be deleted, and the copy to the screen has to
  // come before that.
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  EndPaint(hwnd_, &ps);
}

bool CPreview::SelectAt(int x, int y) {
  const bool hit = model_.SelectAt({static_cast<double>(x), static_cast<double>(y)});
  // Redrawn on a miss as well, since the earlier selection may have gone.
  InvalidateRect(hwnd_, nullptr, FALSE);
  return hit;
}

void CPreview::ContextMenu(int screenX, int screenY) {
  POINT at{screenX, screenY};
  if (screenX == -1 && screenY == -1) {  // the menu key: at the middle of the drawing
    RECT r;
    GetClientRect(hwnd_, &r);
    at = {r.right / 2, r.bottom / 2};
    ClientToScreen(hwnd_, &at);
  }
  POINT client = at;
  ScreenToClient(hwnd_, &client);
  // Selecting comes before the menu is built, because the result decides whether its two entries
  // are enabled.
  SelectAt(client.x, client.y);
  HMENU menu = CreatePopupMenu();
  const UINT state = model_.selected() ? MF_ENABLED : MF_GRAYED;
  AppendMenuW(menu, MF_STRING | state, kToStart, L"Nummer in „Start:“ übernehmen");
  AppendMenuW(menu, MF_STRING | state, kToEnd, L"Nummer in „Ende:“ übernehmen");
  // The choice comes back as a WM_COMMAND to this window, where Handle calls PutIntoMarker;
  // nothing is taken from the return value.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
}

void CPreview::PutIntoMarker(bool start) {
  const std::optional<uint16_t> id = model_.SelectedId();
  // Without a selected number or a callback the command does nothing.
  if (id && marker_) marker_(start, *id);
}

}  // namespace nahtstein::win
