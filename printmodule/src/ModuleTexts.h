#pragma once

// The texts the print module shows, one table per language. The module is built twice from the
// same sources: TP07_SLOV.so speaks Slovak, TP07.so Czech.
//
// Texts are UTF-8 byte strings, turned into QString (with a copy) where they are used: see
// ModuleString.h for why the module never hands Qt a string that lives in its own image.

struct ModuleTexts
{
    const char* messageCaption;

    // Templates and data
    const char* templateUnreadable; ///< %1 template path, %2 reason
    const char* templateMissing;
    const char* templateCannotOpen;
    const char* templateEmpty;
    const char* templateXmlError;      ///< %1 line, %2 column
    const char* templateXmlIncomplete; ///< %1 line
    const char* templateNotReport;     ///< root element is not <report>
    const char* templateNoColumns;
    const char* templateUnknownElement;   ///< %1 element name
    const char* templateBadAttribute;     ///< %1 attribute, %2 element, %3 value
    const char* templateMissingAttribute; ///< %1 attribute, %2 element
    const char* templateUnknownField;     ///< %1 field named by the template
    const char* dataReadError;            ///< %1 the data layer's message
    const char* noDataSet;

    // Page header and footer
    const char* exportDate;
    const char* owner;
    const char* maker;
    const char* pageOf;      ///< %1 page, %2 pages
    const char* printedOn;   ///< %1 date
    const char* recordCount; ///< %1 number of records
    const char* continued;

    // Preview
    const char* previewTitle; ///< %1 report title
    const char* print;
    const char* savePdf;
    const char* close;
    const char* firstPage;
    const char* previousPage;
    const char* nextPage;
    const char* lastPage;
    const char* zoomIn;
    const char* zoomOut;
    const char* fitWidth;
    const char* wholePage;
    const char* pdfFilter;
    const char* pdfSaveFailed; ///< %1 path, %2 reason
    const char* printFailed;
    const char* rendering; ///< progress text
    const char* countingPages;
    const char* cancel;

    // Search
    const char* searchTitle;
    const char* searchText;
    const char* searchColumn;
    const char* allColumns;
    const char* matchCase;
    const char* matchDiacritics;
    const char* searchFromStart;
    const char* searchNext;
    const char* searching;
    const char* found;    ///< %1 record number
    const char* notFound; ///< %1 text searched for
};

const ModuleTexts& slovakTexts();
const ModuleTexts& czechTexts();
