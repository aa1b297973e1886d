// Circuit queries for the tool windows: the parts, models, nodes and parameters of the current
// circuit as list rows, parameters asked and set by id, and values formatted for display. The
// rows go to a list sink (the Windows list control, or a test's recorder).
#pragma once
#include <cstddef>
#include <cstdint>

struct ParmValue;
struct ParmRow;
struct Instance;
struct Model;

class QueryListSink {
public:
    virtual ~QueryListSink() = default;
    virtual void Add(const char *row) = 0;
};
void SetQueryListBox(QueryListSink *sink);

constexpr uint32_t QUERY_MEASURE_MASK = 4096;   // mode 1
constexpr uint32_t QUERY_SETTABLE_MASK = 8192;  // mode 4
constexpr size_t PARAM_ROW_BYTES = 128;
constexpr size_t NODE_ROW_CHARS = 62;           // the '^' and number from column 55

// 1 parts or a part's parameters, 2 nodes of a class ("Main Nodes", "Subckt Nodes",
// "Branches"), 3 a command line, 4 a part's settable parameters.
void FillPartList(int mode, const char *text);
void ListParts();
void ListPartParams(const char *name);

struct PartFound {
    Instance *instance = nullptr;
    Model *model = nullptr;
};
// Code 100 looks for an instance, 109 for a model: the device type index, or -1; another code
// is returned as it is.
int FindPartIndex(const char *name, PartFound *out, int code);

// Keywords of up to 12 characters as they are; longer ones keep the first character and then
// drop doubled characters and vowels (y counts), keeping at most 13 more. out: 15 bytes.
void AbbreviateParamName(char *out, const char *name);
// "keyword -description= no val  #id,type" (the keyword shortened); out: PARAM_ROW_BYTES.
void FormatParamRow(char *out, const ParmRow &row);
// The node's row: its name (v(name) when it begins with a digit, cut at 54 characters) and at
// column 55 "^number"; out: NODE_ROW_CHARS + 1 bytes.
void FormatNodeRow(char *out, const char *name, int number);

// 0 on success, 1 without a circuit or such a part (or when the simulator refuses).
int AskPartParamById(const char *name, int id, ParmValue *value);
int SetPartParamById(const char *name, int id, ParmValue *value);
// The type word (decimal, masked with 0x80FF) picks the form: 1 flag, 2 integer, 4 real;
// 0 on success, 1 for another type or a text that is no number.
int ParmValueFromText(const char *typeText, const char *valueText, ParmValue *value);
int SetPartParamFromText(const char *part, const char *idText, const char *typeText, const char *valueText);
// The value for display into out (size bytes); the ask's failure code, or 0 ("---" for a type
// that is not shown).
int FormatParamValue(const char *part, const char *idText, const char *typeText, char *out, size_t size);
// The node's value in the present solution; 0 when there is none to show (out left empty).
int NodeValueText(const char *nodeNumberText, char *out, size_t size);
// A name to watch: 0 for no name; 1 when the current plot has it, or else after noting
// "Vector not saved. Run the analysis again to get data." and saving it for the next run.
int SaveVectorForQuery(const char *name);
// Where that note goes (the error window); none: the error stream.
extern void (*queryErrorLine)(const char *text);
