// Small PDF files written by the tests themselves: one page, Helvetica, one line per text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace varelix::testing {

inline std::string pdf_with_lines(std::vector<std::string> const& lines) {
    // Coordinates are in points, with the origin at the bottom left. Each line moves down 24 from
    // 720 on a page 792 high, so about thirty lines fit before the text leaves the page.
    std::string content = "BT /F1 18 Tf 72 720 Td";
    for (auto const& line : lines) {
        content += " (";
        for (char c : line) {
            // Parentheses delimit a PDF string and the backslash escapes, so unescaped they would
            // end or alter the text.
            if (c == '(' || c == ')' || c == '\\')
                content += '\\';
            content += c;
        }
        content += ") Tj 0 -24 Td";
    }
    content += " ET";
    // An object's number is its position here plus one, and references such as 4 0 R rely on it:
    // reordering the list breaks them.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the offset of its first byte: 9 for the
        // first one, right after the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        // A cross-reference entry must be exactly 20 bytes, including the space before the
        // newline. With the terminating zero that makes 21, which fits in 24.
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace varelix::testing
