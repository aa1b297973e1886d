// Vectors and plots: the records every result lives in, the plot list and the lookups by name.
#pragma once
#include <cstdint>
#include <vector>

struct WordList;
struct Variable;
struct KeywordNode;
struct Plot;
struct PlotNames;

// DataVector flags.
enum : uint16_t {
    VF_REAL = 0x0001,
    VF_COMPLEX = 0x0002,
    VF_PLOT_MARK = 0x0008,   // drawn by an incremental plot
    VF_MINGIVEN = 0x0020,
    VF_MAXGIVEN = 0x0040,
    VF_PERMANENT = 0x0080,
};

// Built-in vector type indexes.
enum : int32_t {
    SV_NOTYPE = 0,
    SV_TIME = 1,
    SV_FREQUENCY = 2,
    SV_VOLTAGE = 3,
    SV_CURRENT = 4,
};

constexpr int MAXDIMS = 8;

struct VecComplex {
    double real;
    double imag;
};

struct DataVector {
    char *name;
    int32_t type;
    uint16_t flags;
    double *realData;
    VecComplex *complexData;
    double minimum;
    double maximum;
    int32_t gridType;
    int32_t plotStyle;
    int32_t length;
    int32_t lineStyle;
    int32_t colour;
    char *colourName;        // shared between a vector and its copies
    int32_t numDims;
    int32_t dims[MAXDIMS];
    Plot *plot;
    DataVector *next;        // next vector of the same plot
    DataVector *chain;       // next result of one lookup; partner link of diff
    DataVector *scale;       // own scale, or none for the plot's default scale
};

inline bool isreal(const DataVector *v) { return (v->flags & VF_REAL) != 0; }

struct Plot {
    char *title;
    char *date;
    char *name;
    char *typeName;
    DataVector *vectors;     // newest first
    DataVector *scale;       // default scale
    Plot *next;
    WordList *commands;
    Variable *options;
    KeywordNode *keywords;   // completion tree of class 14 while not current
    int32_t written;
    int32_t hasReference;
    double start;
    double stop;
    double step;
    PlotNames *names;        // its vectors by name; built at the first lookup, none until then
};

struct VectorTypeEntry {
    const char *name;
    const char *abbrev;
};

struct PlotTypeEntry {
    const char *abbrev;
    const char *pattern;
};

constexpr int NUMTYPES = 128;      // the last entry stays empty
constexpr int NUMPLOTTYPES = 512;

// Module state.
extern Plot *plot_list;
extern Plot *plot_cur;
extern Plot constantplot;
extern int32_t plot_num;            // counter numbering type names, starts at 1

// Vectors.
void vec_new(DataVector *v);
DataVector *vec_copy(DataVector *v);
void vec_free(DataVector *v);
void vec_gc();
DataVector *vec_get(const char *name);
// A statistic's or parameter's first value as a real: a real, an integer converted, a boolean as
// 1 or 0; 0 for other kinds.
int out_var_number(const Variable *v, double *value);
DataVector *vec_find_in_plot(const char *name, Plot *plot);
DataVector *vec_find_name(const char *name, Plot *plot);
void vec_unlet(const char *name);
int vec_same(DataVector *a, DataVector *b);
char *vec_base_name(DataVector *v);
DataVector *vec_sort_chain(DataVector *chain);
// The plot's vectors in the order they were made (the plot keeps the newest first).
std::vector<DataVector *> vec_oldest_first(const Plot *plot);
int name_compare_numeric(const char *a, const char *b);
DataVector *vec_expand_dims(DataVector *v);

// A new zero-filled vector record owning a copy of the name.
DataVector *vec_alloc(const char *name, int32_t type, uint16_t flags, int32_t length);
// Gives a vector a copy of `name` in place of its own, in its plot's names too.
void vec_rename(DataVector *v, const char *name);

// The plot's vectors by name. Whatever links a vector into a plot's list, takes one out of it,
// reorders it or renames a vector in it tells the names here, so that a lookup answers as a walk
// of the list would.
// The first permanent vector of the plot whose name equals `name` but for case, newest first.
DataVector *plot_names_first(Plot *plot, const char *name);
void plot_names_added(Plot *plot, DataVector *v);    // v was put at the head of the list
void plot_names_removed(Plot *plot, DataVector *v);  // v was taken out of the list
void plot_names_drop(Plot *plot);                    // the list changed otherwise, or the plot goes

// Plots.
Plot *plot_create(const char *plotName);
void plot_link(Plot *pl);
void plot_unlinked(Plot *pl);  // a plot taken out of the list gives up its type name
void plot_select(const char *text);
// The analysis code of a plot type name, by its prefix: 1 ac, 2 dc, 4 tran, 7 disto, 8 noise,
// 9 sens; 0 otherwise.
int AnalysisTypeOfName(const char *plotTypeName);
void plot_quiet_switch(int on);
int plot_prefix_match(const char *text, const char *typeName);
void ft_loadrawfile(const char *path);
void plot_add_loaded(Plot *pl);
// Frees a plot that never entered the list, with its vectors and texts.
void plot_free_unlinked(Plot *pl);

// Types.
extern VectorTypeEntry ft_types[NUMTYPES];
extern PlotTypeEntry ft_plotabs[NUMPLOTTYPES];
const char *ft_type_name(int index);
const char *ft_type_abbrev(int index);
int ft_type_index(const char *name);
const char *ft_plot_type(const char *plotName);
void com_deftype(WordList *words);
void com_settype(WordList *words);

// Dimensions.
const char *dims_to_text(const int32_t *dims, int count);
int dims_parse(const char *text, int32_t *dims, int *count);

// Back to the state at start: only the constants plot, counter 1, built-in types only.
// Frees every other plot. Used by tests.
void vec_reset_module();
