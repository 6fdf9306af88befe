#pragma once

#include <QString>

//! Paths, folders and files. Folders are separated by "/"; a folder path handed back keeps its
//! trailing "/", so callers join a folder and a file name by simple concatenation.
namespace kestrova::modSequentialFileServices
{

//! Splits a path at its last "/": the folder gets everything up to and including it, the file
//! name the rest; a path without "/" gives the folder "" and the whole path as file name. A "/"
//! in the first position counts like any other: it is the root folder, so "/a.txt" gives "/"
//! and "a.txt" (folder and name always join back to the path). Always gives back true.
bool fSplitPath(const QString &path, QString &folder, QString &fileName);

//! The text after the last "/" of the path; the whole path when it holds none; "" for "" and
//! for a path that ends with "/".
QString fFileNameFromPath(const QString &path);

//! Checks that the folder exists and throws Error 76 (path not found) when it does not. The
//! process's working folder is never changed: callers only needed it to release a folder.
void ChangeDriveAndFolder(const QString &path);

//! Creates every missing folder on the path, level by level: the levels are the parts of the
//! path before each "/", so a path to be created whole ends with "/". False when a folder
//! could not be created; true for "" and for the root alone.
bool fMakeFolderPath(const QString &path);

//! Deletes the ordinary files of the folder (not its sub-folders, nor hidden files). Does
//! nothing for "". Appends "/" to the caller's variable when it does not end with one. A
//! missing folder or a file that cannot be deleted throws.
void EmptyFolder(QString &folder);

//! Copies the named file from one existing folder into another, replacing a file of that
//! name. Reports a missing folder or a failed copy with its own message and gives back false.
bool Copy_File(const QString &fileName, const QString &sourceDir, const QString &destinationDir);

//! True when the path names an existing file (not a folder); false for anything else.
bool fFileExists(const QString &path);

//! Whether the caller may write an output file: an empty path is refused with a message, an
//! existing file that may not be replaced (cannotReplaceText) with that refusal, any other
//! existing file only after the user agrees to replace it. Neither creates nor deletes a file.
bool fConfirmTextFileName(const QString &path);

} // namespace kestrova::modSequentialFileServices
