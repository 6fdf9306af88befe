-- The values database Kestrova Values.mdb: generic value lists and conversion codes.

CREATE TABLE [Category] (
    [Id] INTEGER NOT NULL PRIMARY KEY,
    [Name] TEXT(255) COLLATE NOCASE,
    [Data Type] TEXT(1) COLLATE NOCASE,
    [Type] TEXT(1) COLLATE NOCASE
);

CREATE TABLE [Value] (
    [Id] INTEGER NOT NULL,
    [Value] TEXT(255) COLLATE NOCASE,
    [Sort Order] INTEGER,
    [FK CAT Id] INTEGER NOT NULL,
    [FK Depends CAT Id] INTEGER,
    [FK Depends VLE Id] INTEGER,
    PRIMARY KEY ([FK CAT Id], [Id])
);

CREATE TABLE [Conversion Code] (
    [Id] INTEGER,
    [Name] TEXT(100) COLLATE NOCASE
);

CREATE TABLE [Conversion Code Value] (
    [Id] INTEGER,
    [Code] TEXT(200) COLLATE NOCASE,
    [Value] TEXT(200) COLLATE NOCASE,
    [FK CNV Id] INTEGER
);
