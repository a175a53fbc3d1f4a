#include "gpx/GpxDocument.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/ProgramInfo.h"
#include "gpx/GpxCoordinates.h"
#include "gpx/TrackTimes.h"
#include "gpx/XmlEscape.h"
#include "gpx/XmlOut.h"
#include "gpx/XmlWriter.h"

namespace marovel {
namespace {

// The time as the schema's xs:dateTime takes it.
std::string GpxTime(const TDateTimeZ& time) {
  return FormatGpxDateTime(time);
}

// The texts of a point as written. The writer never writes what the schema
// refuses, whatever reaches it: a point whose latitude or longitude is not a
// coordinate GPX takes is left out, and so is an elevation that is not a
// decimal number; a longitude of 180 is written as -180, the same meridian.
struct TPointTexts {
  std::string_view Lat, Lon, Ele;
  bool Lon180 = false;  // Lon is 180: written as "-" and its digits
  // None of the texts needs escaping: the point may be written straight.
  bool Plain = false;
};

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a text that passed the GPX number checks goes out as it is under
// table. Inside, such a text holds only a sign, digits and a point,
// which no table marks; only the blanks the checks allow around it may be
// escaped, so its ends decide.
bool NumberUnescaped(std::string_view number, const TEscapeTable& table) {
  return number.empty() || (!table.Special[static_cast<unsigned char>(number.front())] &&
                            !table.Special[static_cast<unsigned char>(number.back())]);
}

// False when the point is to be left out.
bool GpxPointTexts(std::string_view lat, std::string_view lon, std::string_view ele,
                   TPointTexts& t) {
  if (!IsGpxLatitude(lat) || !IsGpxLongitude(lon, t.Lon180)) return false;
  t.Lat = lat;
  t.Lon = lon;
  if (t.Lon180) {
    while (IsXmlSpace(t.Lon.front())) t.Lon.remove_prefix(1);
    while (IsXmlSpace(t.Lon.back())) t.Lon.remove_suffix(1);
    if (t.Lon.front() == '+') t.Lon.remove_prefix(1);
  }
  t.Ele = IsGpxDecimal(ele) ? ele : std::string_view();
  t.Plain = NumberUnescaped(t.Lat, kAttributeEscapes) &&
            NumberUnescaped(t.Lon, kAttributeEscapes) && NumberUnescaped(t.Ele, kTextEscapes);
  return true;
}

std::string LonText(const TPointTexts& t) {
  std::string text;
  text.reserve(t.Lon.size() + 1);
  if (t.Lon180) text += '-';
  text += t.Lon;
  return text;
}

// A waypoint or route point.
void WritePoint(TXmlWriter& w, const char* tag, const TWpt& pt) {
  TPointTexts t;
  if (!GpxPointTexts(pt.Lat(), pt.Lon(), pt.Ele(), t)) return;
  w.Open(tag);
  w.Attribute("lat", t.Lat);
  w.Attribute("lon", LonText(t));
  w.ElementIfNotEmpty("ele", t.Ele);
  w.ElementIfNotEmpty("time", GpxTime(pt.Time));
  w.Element("name", pt.Name.empty() ? std::string_view("No name") : std::string_view(pt.Name));
  w.ElementIfNotEmpty("cmt", pt.Cmt);
  w.ElementIfNotEmpty("desc", pt.Desc);
  w.Element("sym", pt.Sym);
  w.Close();
}

void WriteTrackPoint(TXmlWriter& w, const TPointTexts& t, const TDateTimeZ& time) {
  w.Open("trkpt");
  w.Attribute("lat", t.Lat);
  w.Attribute("lon", LonText(t));
  w.ElementIfNotEmpty("ele", t.Ele);
  w.ElementIfNotEmpty("time", GpxTime(time));
  w.Close();
}

char* Append(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

char* AppendBlanks(char* out, size_t n) {
  std::memset(out, ' ', n);
  return out + n;
}

// Track points are most of a big file, and the texts of a point that passed
// GpxPointTexts are decimal numbers, which need no escaping unless tabs or
// line breaks stand around them: such a point is put together straight in
// the buffer, as WriteTrackPoint would write it.
// False, with nothing written, for the others and for texts too long for
// that.
bool WriteTrackPointPlain(TXmlOut& out, size_t level, const TPointTexts& t, const TDateTimeZ& time,
                          TTrackTimes& times) {
  if (!t.Plain) return false;
  // A time with an offset beyond +-14:00 goes the general road, which may
  // leave it out.
  constexpr int kMaxZone = 14 * 60;
  if (time.Exists && (time.TimeZone < -kMaxZone || time.TimeZone > kMaxZone)) return false;
  // Room for the texts, the time and the markup around them.
  const size_t indent = 2 * level;
  const size_t size = t.Lat.size() + t.Lon.size() + t.Ele.size() + 3 * indent + 160;
  if (size > kSinkBufferSize / 2) return false;

  char* p = out.Reserve(size);
  p = AppendBlanks(p, indent);
  p = Append(p, "<trkpt lat=\"");
  p = Append(p, t.Lat);
  p = Append(p, "\" lon=\"");
  if (t.Lon180) *p++ = '-';
  p = Append(p, t.Lon);
  if (t.Ele.empty() && !time.Exists) {
    p = Append(p, "\"/>\n");
    out.Commit(p);
    return true;
  }
  p = Append(p, "\">\n");
  if (!t.Ele.empty()) {
    p = AppendBlanks(p, indent + 2);
    p = Append(p, "<ele>");
    p = Append(p, t.Ele);
    p = Append(p, "</ele>\n");
  }
  if (time.Exists) {
    p = AppendBlanks(p, indent + 2);
    p = Append(p, "<time>");
    p = times.Append(p, time);
    p = Append(p, "</time>\n");
  }
  p = AppendBlanks(p, indent);
  p = Append(p, "</trkpt>\n");
  out.Commit(p);
  return true;
}

}  // namespace

bool WriteGpxDocument(const TGpxLists& lists, const TDateTimeZ& now, IByteSink& sink) {
  TXmlOut out(sink);
  TXmlWriter w(out);
  out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");

  w.Open("gpx");
  w.Attribute("xmlns", "http://www.topografix.com/GPX/1/1");
  w.Attribute("creator", std::string(kProgramName) + " " + kProgramVersion);
  w.Attribute("version", "1.1");
  w.Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  w.Attribute("xsi:schemaLocation",
              "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd");

  w.Open("metadata");
  w.Open("link");
  w.Attribute("href", kProgramHomeUrl);
  w.Element("text", kProgramMakerText);
  w.Close();
  w.ElementIfNotEmpty("time", GpxTime(now));
  w.Close();

  // Once a write has failed the rest is not worth formatting.
  for (const auto& wpt : lists.Waypoints.Items()) {
    if (w.Failed()) return false;
    WritePoint(w, "wpt", *wpt);
  }
  for (const auto& rte : lists.Routes.Items()) {
    if (w.Failed()) return false;
    w.Open("rte");
    w.Element("name", rte->Name);
    for (const auto& pt : rte->Points) WritePoint(w, "rtept", *pt);
    w.Close();
  }
  for (const auto& trk : lists.Tracks.Items()) {
    w.Open("trk");
    w.Element("name", trk->Name);
    for (const auto& seg : trk->Segments) {
      if (w.Failed()) return false;
      w.Open("trkseg");
      const size_t level = w.Depth();
      TTrackTimes times;
      for (size_t i = 0; i < seg->size(); ++i) {
        const char* lat = seg->Fields(i);
        const std::string_view latText(lat);
        const char* lon = lat + latText.size() + 1;
        const std::string_view lonText(lon);
        TPointTexts t;
        if (!GpxPointTexts(latText, lonText, lon + lonText.size() + 1, t)) continue;
        const TDateTimeZ time = seg->Time(i);
        w.EndStartTag();
        if (!WriteTrackPointPlain(out, level, t, time, times)) WriteTrackPoint(w, t, time);
      }
      w.Close();
    }
    w.Close();
  }

  w.Close();
  return out.Finish();
}

}  // namespace marovel
