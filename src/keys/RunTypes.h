#pragma once

//! The types of a run that the key checks name in their declarations: declared here, so that a
//! header of the checks does not pull in the whole run (generation/RunState.h); a file that looks
//! inside one includes that.
namespace kestrova::modGenerateData
{

struct ColumnRule;
struct RunOptions;
struct RunState;
enum class DataType;

} // namespace kestrova::modGenerateData
