#pragma once
// The library's XML texts (the data packet of GetSQLResult, the parameter document a plug-in
// gets) read as a host's XML reader reads them: libxml2, aware of namespaces, loading nothing
// from outside. An element or attribute in a namespace is not the one of its local name, as a
// namespace-aware reader finds it.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xmltest {

// A document read from a text; null when the reader refuses it (not well-formed, or a namespace
// declaration no reader may take).
class Document {
public:
    explicit Document(const std::string& text) : doc_(nullptr, xmlFreeDoc) {
        xmlResetLastError();
        doc_.reset(xmlReadMemory(text.data(), static_cast<int>(text.size()), "document.xml", nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (doc_ && HasNamespaceError()) doc_.reset();
    }
    explicit operator bool() const { return static_cast<bool>(doc_); }

    // The attributes in no namespace of every element of that name in no namespace, in document
    // order (a data packet's ROW elements: one map per row, its fields by name).
    std::vector<std::map<std::string, std::string>> Elements(const std::string& name) const {
        std::vector<std::map<std::string, std::string>> found;
        if (doc_) Walk(xmlDocGetRootElement(doc_.get()), name, found);
        return found;
    }

    // The text of the root element's first child element of that name; "(none)" when it has none.
    std::string ChildText(const std::string& name) const {
        if (!doc_) return "(none)";
        for (xmlNode* node = xmlDocGetRootElement(doc_.get())->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE || node->ns ||
                name != reinterpret_cast<const char*>(node->name))
                continue;
            xmlChar* text = xmlNodeGetContent(node);
            const std::string value = text ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            return value;
        }
        return "(none)";
    }

private:
    // libxml2 reads a document whose namespace declarations are refused by the namespace rules
    // (a binding of the prefix xml's name, an empty prefix) and only reports it: such a document
    // is refused here, as stricter readers refuse it.
    static bool HasNamespaceError() {
        const xmlError* error = xmlGetLastError();
        return error && error->domain == XML_FROM_NAMESPACE && error->level >= XML_ERR_ERROR;
    }

    static void Walk(xmlNode* node, const std::string& name,
                     std::vector<std::map<std::string, std::string>>& found) {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            if (!node->ns && name == reinterpret_cast<const char*>(node->name)) {
                std::map<std::string, std::string> attributes;
                for (xmlAttr* a = node->properties; a; a = a->next) {
                    if (a->ns) continue;
                    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
                    attributes[reinterpret_cast<const char*>(a->name)] =
                        value ? reinterpret_cast<const char*>(value) : "";
                    xmlFree(value);
                }
                found.push_back(std::move(attributes));
            }
            Walk(node->children, name, found);
        }
    }

    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc_;
};

} // namespace xmltest
