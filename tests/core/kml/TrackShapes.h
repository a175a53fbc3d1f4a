// Documents of recorded tracks in the shapes that the lifting of their points
// has to tell apart: the layouts writers use, children that may be lifted
// and children that may not, tracks inside texts, comments and references
// between texts, and faults before, inside and after tracks.
#pragma once

#include <string>
#include <vector>

#include "kml/LiftedPoints.h"

namespace marovel::testing {

// Builds a list of KML texts from small parts: helpers wrap content in a document or a placemark
// and write the numbered times and positions, a loop joins these into two layouts, and the list
// combines the results with hand-written variants. Each string stands for the content of one file
// and is returned by value, with no state kept between calls. The list carries no expected
// results: the tests that use it read the same text in different ways and compare the outcomes, so
// a malformed text serves as well as a good one.
inline std::vector<std::string> TrackShapes() {
  const std::string open =
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
      "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">"
      "<Document><name>Tracks</name>";
  // Kept apart from the start tags because two shapes near the end of the list leave it out, so
  // their text ends with the Document still open.
  const std::string close = "</Document></kml>";
  const auto doc = [&](const std::string& content) { return open + content + close; };
  // The end tag is added whatever the track holds. With a track left open, as in the two unclosed
  // shapes, </Placemark> therefore meets an element that is not its own.
  const auto placemark = [&](const std::string& track) {
    return "<Placemark><name>P</name>" + track + "</Placemark>";
  };
  // Pads to two digits, so i must stay within 0 to 59 for a valid time: 3 gives 00:00:03Z and 11
  // gives 00:00:11Z.
  const auto when = [](int i) {
    return "<when>2020-01-01T00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
           "Z</when>";
  };
  // The digits of i are joined as text, not added: 3 gives "3.5 43.25 13". Each i gives its own
  // values, so a point lost, repeated or paired with the wrong time shows in the comparison.
  const auto coord = [](int i) {
    return "<gx:coord>" + std::to_string(i) + ".5 4" + std::to_string(i) + ".25 1" +
           std::to_string(i) + "</gx:coord>";
  };
  std::string whens, coords, interleaved;
  // Twelve points take i to 10 and 11, so the positions also vary in length. The line breaks
  // matter too: one test turns each into CR LF and cuts between the two.
  for (int i = 0; i < 12; ++i) {
    whens += "\n      " + when(i);
    coords += "\n      " + coord(i);
    interleaved += when(i) + " " + coord(i) + "\n";
  }
  // Children other than times and positions stand before and after the points, and the data array
  // holds two values for twelve points.
  const std::string earth =
      "<gx:Track><altitudeMode>relativeToGround</altitudeMode>" + whens + coords +
      "\n      <ExtendedData><SchemaData schemaUrl=\"#s\"><gx:SimpleArrayData name=\"hr\">"
      "<gx:value>1</gx:value><gx:value>2</gx:value></gx:SimpleArrayData></SchemaData>"
      "</ExtendedData>\n    </gx:Track>";
  // No white space between the children, and each time is directly followed by its position.
  const std::string small = "<gx:Track>" + when(1) + coord(1) + when(2) + coord(2) + "</gx:Track>";
  // The offset "0a" is not a number, yet the markup is well-formed, so the parser itself has
  // nothing to reject here.
  const std::string badTime = "<TimeStamp><when>2010-05-28T14:02:09+0a:00</when></TimeStamp>";
  // Taken from the constant, so the imitating comments in the list follow the mark if it changes.
  const std::string mark(kLiftMark);
  // Order matters for the first two: a test picks them by index and requires that all their tracks
  // can be lifted, so add new shapes after them. Keep the texts UTF-8 without a byte-order mark,
  // since the tests add marks and convert to UTF-16 themselves.
  return {
      doc(placemark(earth) + placemark(earth)),
      doc("<Folder>" + placemark("<gx:Track>" + interleaved + "</gx:Track>") + "</Folder>"),
      // A child that may not be lifted, first, in the middle and last.
      doc(placemark("<gx:Track><when id=\"a\">2020-01-01T00:00:00Z</when>" + whens + coords +
                    "</gx:Track>")),
      doc(placemark("<gx:Track>" + whens + "<when><![CDATA[2020-01-02T00:00:00Z]]></when>" +
                    coords + "</gx:Track>")),
      doc(placemark("<gx:Track>" + whens + coords + " x <gx:coord>1 2 &#233;</gx:coord>" +
                    coord(3) + "</gx:Track>")),
      doc(placemark("<gx:Track>" + whens + coords + "<gx:coord>1 <b>2</b> 3</gx:coord>" +
                    "</gx:Track>")),
      doc(placemark("<gx:Track>" + whens + "<when>2020-01-01T00:00:00Z]</when>" + coords +
                    "</gx:Track>")),
      // Texts, comments and references between them.
      doc(placemark("<gx:Track><when>2020-01-01<!-- c -->T00:00:00Z</when>"
                    "<gx:coord>1&#32;2&#x20;3</gx:coord><when>&#50;020-01-01T00:00:01Z</when>"
                    "<gx:coord>4 5<!-- <a> & b -->6</gx:coord><when>2020-01-01T00:00:02Z"
                    "<!-- a--b --></when></gx:Track>")),
      doc(placemark("<gx:Track><when>2020-01-01T00:00:00Z&lt;</when><gx:coord>1&amp;2 3"
                    "</gx:coord><when>&unknown;</when></gx:Track>")),
      doc(placemark("<gx:Track>" + when(1) + " text <!-- c --> " + coord(1) + "<?pi x?>" + when(2) +
                    "<![CDATA[ ]]>" + coord(2) + "</gx:Track>")),
      doc(placemark("<gx:Track><when/><gx:coord/><when></when><gx:coord>  </gx:coord>"
                    "<when>\n2020-01-01T00:00:00Z\n</when><gx:coord>\t1,2,3\n</gx:coord>"
                    "</gx:Track>")),
      // Tracks inside texts, inside tracks, and spelled otherwise.
      doc("<Placemark><name>N " + small + "</name><description>d " + small + "</description>" +
          small + "</Placemark>"),
      doc(placemark("<gx:Track>" + when(1) + "<gx:Track>" + when(2) + coord(2) + "</gx:Track>" +
                    coord(1) + "</gx:Track>")),
      doc(placemark("<gx:MultiTrack>" + small + small + "</gx:MultiTrack>")),
      doc(placemark("<Track>" + when(1) + "<coord>1 2 3</coord></Track>") +
          placemark("<track>" + when(1) + "<coord>1 2 3</coord></track>") +
          placemark("<kml:Track xmlns:kml=\"http://www.opengis.net/kml/2.2\">" + when(1) +
                    "<kml:coord>1 2 3</kml:coord></kml:Track>") +
          placemark("<x:Track xmlns:x=\"urn:other\">" + when(1) + coord(1) + "</x:Track>") +
          placemark("<gx:Track>" + when(1) + "<y:coord>1 2 3</y:coord></gx:Track>")),
      // Comments that could pass for the mark of a lifted track.
      doc(placemark("<gx:Track><!--" + mark + "1--><when id=\"x\">2020-01-01T00:00:00Z</when>" +
                    coord(1) + "</gx:Track>") +
          placemark(small) +
          placemark("<gx:Track><!--" + mark + "0-->" + when(5) + coord(5) + "</gx:Track>")),
      // Faults: of the walk after tracks, of the markup after and inside them.
      doc(placemark(small) + "<Placemark>" + badTime + "<Point/></Placemark>" + placemark(small)),
      doc(placemark(small) + "<a></b>"),
      doc(placemark("<gx:Track>" + when(1) + "<when>2020<when>" + coord(1) + "</gx:Track>")),
      doc(placemark("<gx:Track>" + when(1) + "<when>2020</whem>" + coord(1) + "</gx:Track>")),
      open + placemark("<gx:Track>" + whens + coords),
      open + placemark("<gx:Track>" + whens + "<gx:coord>1 2"),
      "<!DOCTYPE kml>" + doc(placemark(small)),
      "<gx:Track xmlns:gx=\"http://www.google.com/kml/ext/2.2\">" + when(1) + coord(1) +
          "</gx:Track>",
  };
}

}  // namespace marovel::testing
