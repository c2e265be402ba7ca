// The start of a markup file as XML reads it: an optional XML declaration,
// then comments, processing instructions and a document type declaration in
// any order and amount, then the root element's start tag, whose name and
// namespace bindings say which vocabulary the document is in.
//
// Reads only the bytes given (the head of the file, after any byte-order
// mark) and stops at the first thing that is not markup: such a file simply
// has no root here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace fitext {

struct MarkupStart {
    bool declaration = false;       // the file begins with <?xml ...?>
    bool prolog = false;            // a comment or processing instruction came before the root
    bool xmlDoctype = false;        // a doctype spelt as XML spells it: <!DOCTYPE (SGML and HTML allow any case)
    std::string_view doctype;       // the name of <!DOCTYPE name ...>; empty when none
    std::string_view doctypeRest;   // what follows that name up to the closing '>': identifiers, subset
    std::string_view root;          // the root element's qualified name; empty when not reached
    std::string_view rootNamespace; // the namespace bound to the root's prefix (the default one when it has none)
    std::string_view defaultNamespace;
    bool declaresNamespace = false; // the root's start tag binds some namespace (xmlns or xmlns:...)
};

MarkupStart ReadMarkupStart(std::span<const uint8_t> body);

// The part of a qualified name after its prefix ("svg" of "svg:svg").
std::string_view LocalName(std::string_view qualifiedName);

}  // namespace fitext
