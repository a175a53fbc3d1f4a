// An XML document written element by element, each on its own line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "gpx/XmlOut.h"

namespace marovel {

// Elements, each on its own line, indented two blanks per level below the
// root. A start tag stays open until the element's first child or its end,
// so that an element without content becomes one empty-element tag.
class TXmlWriter {
 public:
  explicit TXmlWriter(TXmlOut& out) : Out_(out) {}

  // Starts element `name`; Attribute may follow until the first child.
  void Open(const char* name) {
    BeginLine();
    Out_.Raw("<");
    Out_.Raw(name);
    Open_.push_back(name);
    StartTagOpen_ = true;
  }
  void Attribute(const char* name, std::string_view value) {
    Out_.Raw(" ");
    Out_.Raw(name);
    Out_.Raw("=\"");
    Out_.AttributeValue(value);
    Out_.Raw("\"");
  }
  void Close() {
    const char* name = Open_.back();
    Open_.pop_back();
    if (StartTagOpen_) {
      Out_.Raw("/>\n");
      StartTagOpen_ = false;
      return;
    }
    Out_.Indent(Open_.size());
    Out_.Raw("</");
    Out_.Raw(name);
    Out_.Raw(">\n");
  }

  // <name>text</name> on one line, or <name/> when the text is empty.
  void Element(const char* name, std::string_view text) {
    BeginLine();
    Out_.Raw("<");
    Out_.Raw(name);
    if (text.empty()) {
      Out_.Raw("/>\n");
      return;
    }
    Out_.Raw(">");
    Out_.Text(text);
    Out_.Raw("</");
    Out_.Raw(name);
    Out_.Raw(">\n");
  }
  // The element only when the text is not empty (blanks are not empty).
  void ElementIfNotEmpty(const char* name, std::string_view text) {
    if (!text.empty()) Element(name, text);
  }

  bool Failed() const { return Out_.Failed(); }

  // Ends an open start tag, for children written past the writer.
  void EndStartTag() {
    if (StartTagOpen_) {
      Out_.Raw(">\n");
      StartTagOpen_ = false;
    }
  }
  size_t Depth() const { return Open_.size(); }

 private:
  // Ends the parent's start tag if still open, then indents the new line.
  void BeginLine() {
    if (StartTagOpen_) {
      Out_.Raw(">\n");
      StartTagOpen_ = false;
    }
    Out_.Indent(Open_.size());
  }

  TXmlOut& Out_;
  std::vector<const char*> Open_;
  bool StartTagOpen_ = false;
};

}  // namespace marovel
