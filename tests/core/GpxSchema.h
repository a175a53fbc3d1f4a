// The check of a written file against the GPX 1.1 schema (tests/data/gpx11.xsd)
// with libxml2's validator (what xmllint --schema runs), for every test suite
// that writes GPX, on every system the tests run on.
#pragma once

#include <libxml/xmlschemas.h>

#include <string>

namespace marovel::testing {

// True when file is valid GPX 1.1. Otherwise output says what the validator
// found, or that the schema could not be read.
inline bool GpxSchemaValid(const std::string& file, std::string& output) {
  output.clear();
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(MAROVEL_TEST_DATA "/gpx11.xsd");
  xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
  if (parser) xmlSchemaFreeParserCtxt(parser);
  if (schema == nullptr) {
    output = "the GPX schema cannot be read";
    return false;
  }
  std::string errors;
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(
      valid,
      [](void* out, xmlErrorPtr error) {
        *static_cast<std::string*>(out) += (error->message ? error->message : "?");
      },
      &errors);
  const int r = xmlSchemaValidateFile(valid, file.c_str(), 0);
  xmlSchemaFreeValidCtxt(valid);
  xmlSchemaFree(schema);
  if (r != 0) {
    output = file + " is not valid GPX 1.1:\n" + errors;
    return false;
  }
  return true;
}

}  // namespace marovel::testing
