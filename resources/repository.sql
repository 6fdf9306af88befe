-- The repository Kestrova.mdb: every table the program reads and writes.
-- Declared types carry the Jet field types; text compares without regard to case, as Jet did.

CREATE TABLE [Schema] (
    [Date Installed] DATETIME,
    [Date Last Executed] DATETIME,
    [Number of Executions] INTEGER,
    [Repository Version Number] SMALLINT
);

CREATE TABLE [Options] (
    [DataBase Owner] TEXT(255) COLLATE NOCASE,
    [Code DataBase Owner] TEXT(1) COLLATE NOCASE,
    [Target DataBase] TEXT(255) COLLATE NOCASE,
    [Default Start Timestamp] DATETIME,
    [Default Start Date] DATETIME,
    [Default Start Time] DATETIME,
    [Fill Character] TEXT(1) COLLATE NOCASE,
    [Fill Digit] TEXT(1) COLLATE NOCASE,
    [Commit Point] INTEGER,
    [Decimal Point Character] TEXT(1) COLLATE NOCASE,
    [Value Too Large String] TEXT(255) COLLATE NOCASE,
    [Value Too Large Number] INTEGER,
    [Dir SQL] TEXT(255) COLLATE NOCASE,
    [Dir Input Text Files] TEXT(255) COLLATE NOCASE,
    [Dir Output Text Files] TEXT(255) COLLATE NOCASE,
    [Dir Input Excel Files] TEXT(255) COLLATE NOCASE,
    [Dir Output Excel Files] TEXT(255) COLLATE NOCASE,
    [Dir Report] TEXT(255) COLLATE NOCASE,
    [Dir Jet MDB] TEXT(255) COLLATE NOCASE,
    [Dir COOLGen Models] TEXT(255) COLLATE NOCASE,
    [Editor Exe] TEXT(255) COLLATE NOCASE,
    [SQL Header File] TEXT(255) COLLATE NOCASE,
    [Flag Open SQL File With Editor] BIT,
    [Flag C Input File Textfile In Quotes] BIT,
    [Flag I Input File Textfile In Quotes] BIT,
    [Flag B Input File Textfile In Quotes] BIT,
    [Flag D Input File Textfile In Quotes] BIT,
    [Flag T Input File Textfile In Quotes] BIT,
    [Flag S Input File Textfile In Quotes] BIT,
    [Input File Delimiter] TEXT(255) COLLATE NOCASE,
    [YY Year 2000 Conversion] SMALLINT,
    [Output File Delimiter] TEXT(255) COLLATE NOCASE,
    [Code C Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Code I Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Code B Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Code D Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Code T Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Code S Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char C Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char I Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char B Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char D Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char T Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char S Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Code Input Date Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Code Input Time Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Code Input Timestamp Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Code Output Date Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Code Output Time Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Code Output Timestamp Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Start Range] INTEGER,
    [End Range] INTEGER,
    [flag DB Auto Connect] BIT
);

CREATE TABLE [Database] (
    [Id] INTEGER NOT NULL PRIMARY KEY,
    [Name] TEXT(50) COLLATE NOCASE,
    [Description] TEXT(255) COLLATE NOCASE,
    [FK CON Id Source] INTEGER,
    [FK CON Id Target] INTEGER,
    [Source] TEXT(1) COLLATE NOCASE,
    [DateTime Last Accessed] DATETIME,
    [COOLGen Model Name] TEXT(255) COLLATE NOCASE,
    [Tallyvane Style] TEXT(255) COLLATE NOCASE
);

CREATE TABLE [Database Connection] (
    [Id] INTEGER NOT NULL PRIMARY KEY,
    [Description] TEXT(255) COLLATE NOCASE,
    [Type] TEXT(255) COLLATE NOCASE,
    [Access Method] TEXT(1) COLLATE NOCASE,
    [VB Data Access Objects] TEXT(1) COLLATE NOCASE,
    [Database] TEXT(255) COLLATE NOCASE,
    [DSN] TEXT(255) COLLATE NOCASE,
    [MDB File] TEXT(255) COLLATE NOCASE,
    [Server] TEXT(255) COLLATE NOCASE,
    [UserId] TEXT(255) COLLATE NOCASE,
    [Password] TEXT(255) COLLATE NOCASE,
    [Owner] TEXT(255) COLLATE NOCASE,
    [Connection String] LONGTEXT COLLATE NOCASE,
    [Flag KV Connection String] BIT,
    [Ignore Table Prefix] TEXT(255) COLLATE NOCASE,
    [Ignore Owner Prefix] TEXT(255) COLLATE NOCASE,
    [Table] TEXT(255) COLLATE NOCASE,
    [Column] TEXT(255) COLLATE NOCASE
);

CREATE TABLE [Table] (
    [Id] INTEGER NOT NULL,
    [Name] TEXT(255) COLLATE NOCASE,
    [Owner] TEXT(255) COLLATE NOCASE,
    [COOLGen Entity Name] TEXT(255) COLLATE NOCASE,
    [FK DBS Id] INTEGER NOT NULL,
    [Status] TEXT(1) COLLATE NOCASE,
    PRIMARY KEY ([FK DBS Id], [Id])
);

CREATE TABLE [Column] (
    [Id] INTEGER NOT NULL,
    [Name] TEXT(255) COLLATE NOCASE,
    [COOLGen Attribute Name] TEXT(255) COLLATE NOCASE,
    [ADO Data Type] TEXT(255) COLLATE NOCASE,
    [ADO Character Maximum Length] INTEGER,
    [ADO Numeric Precision] SMALLINT,
    [ADO Numeric Scale] SMALLINT,
    [Kestrova Data Type] TEXT(255) COLLATE NOCASE,
    [Kestrova Character Maximum Length] INTEGER,
    [Kestrova Numeric Precision] SMALLINT,
    [Kestrova Numeric Scale] SMALLINT,
    [Kestrova Size] INTEGER,
    [Flag Identifier] BIT,
    [Flag Optional] BIT,
    [Sort Order] SMALLINT,
    [FK TAB Id] INTEGER NOT NULL,
    [FK DBS Id] INTEGER NOT NULL,
    [Role] TEXT(255) COLLATE NOCASE,
    [FK COL TAB Id] INTEGER,
    [FK COL Id] INTEGER,
    [Status] TEXT(1) COLLATE NOCASE,
    [format] TEXT(255) COLLATE NOCASE,
    [Size] INTEGER,
    [decimal places] INTEGER,
    [Foreign Key Name] TEXT(255),
    [Flag Has Default] BIT,
    [Flag Generated] BIT,
    [Flag Identity Always] BIT,
    [Flag Server Numbered] BIT,
    [Collation] TEXT(255),
    PRIMARY KEY ([FK DBS Id], [FK TAB Id], [Id])
);

CREATE TABLE [Table Key Column] (
    [FK DBS Id] INTEGER NOT NULL,
    [FK TAB Id] INTEGER NOT NULL,
    [Key Id] INTEGER NOT NULL,
    [Key Name] TEXT(255),
    [Flag Primary Key] BIT,
    [Sort Order] INTEGER NOT NULL,
    [FK COL Id] INTEGER NOT NULL,
    [Flag Nulls Not Distinct] BIT,
    [Collation] TEXT(255),
    [Prefix Length] INTEGER,
    [Not Judged] TEXT(255),
    PRIMARY KEY ([FK DBS Id], [FK TAB Id], [Key Id], [Sort Order])
);

CREATE TABLE [Test Scenario] (
    [Id] INTEGER NOT NULL,
    [Name] TEXT(50) COLLATE NOCASE,
    [FK DBS Id] INTEGER NOT NULL,
    [Type] TEXT(1) COLLATE NOCASE,
    PRIMARY KEY ([FK DBS Id], [Id])
);

CREATE TABLE [resolver Test Scenario Table] (
    [FK DBS Id] INTEGER NOT NULL,
    [FK TSO Id] INTEGER NOT NULL,
    [FK TAB Id] INTEGER NOT NULL,
    PRIMARY KEY ([FK DBS Id], [FK TSO Id], [FK TAB Id])
);

CREATE TABLE [TSO Insert Table Rule] (
    [Id] INTEGER NOT NULL,
    [Sort Order] INTEGER,
    [FK TSO Id] INTEGER NOT NULL,
    [FK TAB Id] INTEGER,
    [FK DBS Id] INTEGER NOT NULL,
    [Start Range] INTEGER,
    [End Range] INTEGER,
    [Range order] TEXT(1) COLLATE NOCASE,
    [Flag Use Generated Data] BIT,
    [Quantity] INTEGER,
    [Retry Count Data Unique] INTEGER,
    [Status] TEXT(1) COLLATE NOCASE,
    PRIMARY KEY ([FK DBS Id], [FK TSO Id], [Id])
);

CREATE TABLE [TSO Insert Column Rule] (
    [Id] INTEGER NOT NULL,
    [Sort Order] INTEGER,
    [FK TSO Id] INTEGER NOT NULL,
    [FK TAB Id] INTEGER,
    [FK DBS Id] INTEGER NOT NULL,
    [FK TTR Id] INTEGER NOT NULL,
    [FK COL Id] INTEGER,
    [Status] TEXT(1) COLLATE NOCASE,
    [Code Generate Data Type] TEXT(1) COLLATE NOCASE,
    [Constant Value] TEXT(255) COLLATE NOCASE,
    [Flag Exclude] BIT,
    [Flag Column Unique] BIT,
    [Flag Compound Column Unique] BIT,
    [Fill The Column] TEXT(1) COLLATE NOCASE,
    [Concat Value with Id] TEXT(1) COLLATE NOCASE,
    [Generated Value Too Large] TEXT(1) COLLATE NOCASE,
    [Date Time Increment] TEXT(1) COLLATE NOCASE,
    [Code Output Datetime Edit Pattern] TEXT(255) COLLATE NOCASE,
    [flag user defined foreign key] BIT,
    [Code Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Char Output Textfile In Quotes] TEXT(1) COLLATE NOCASE,
    [Start Range] INTEGER,
    [End Range] INTEGER,
    [Range order] TEXT(1) COLLATE NOCASE,
    PRIMARY KEY ([FK DBS Id], [FK TSO Id], [FK TTR Id], [Id])
);

CREATE TABLE [TSO Delete Table Rule] (
    [Id] INTEGER NOT NULL,
    [Sort Order] INTEGER,
    [FK TSO Id] INTEGER NOT NULL,
    [FK TAB Id] INTEGER,
    [FK DBS Id] INTEGER NOT NULL,
    [Where Clause] LONGTEXT COLLATE NOCASE,
    [Status] TEXT(1) COLLATE NOCASE,
    PRIMARY KEY ([FK DBS Id], [FK TSO Id], [Id])
);

CREATE TABLE [resolver TTR dependency] (
    [FK DBS Id] INTEGER NOT NULL,
    [FK TSO Id] INTEGER NOT NULL,
    [FK Child TTR Id] INTEGER NOT NULL,
    [FK Child TAB Id] INTEGER NOT NULL,
    [FK Child COL Id] INTEGER NOT NULL,
    [FK Parent TTR Id] INTEGER,
    [FK Parent TAB Id] INTEGER,
    [FK Parent COL Id] INTEGER,
    [Increment parent count] INTEGER,
    [Quantity children per parent] INTEGER,
    PRIMARY KEY ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], [FK Child TAB Id], [FK Child COL Id])
);

CREATE TABLE [Value Source] (
    [Type] TEXT(1) COLLATE NOCASE,
    [FK CAT Id] INTEGER,
    [FK CNV Id] INTEGER,
    [FK CON Id] INTEGER,
    [Name and Path] TEXT(255) COLLATE NOCASE,
    [Sheet] TEXT(255) COLLATE NOCASE,
    [Start from Column] INTEGER,
    [End at Column] INTEGER,
    [Column End Cell] TEXT(255) COLLATE NOCASE,
    [Start from Row] INTEGER,
    [End at Row] INTEGER,
    [Row End Cell] TEXT(255) COLLATE NOCASE,
    [Delimited Field Number] INTEGER,
    [Delimiter] TEXT(255) COLLATE NOCASE,
    [If End of File] TEXT(1) COLLATE NOCASE,
    [Sheet End of File] TEXT(255) COLLATE NOCASE,
    [Read File Order] TEXT(1) COLLATE NOCASE,
    [File Read Interval] INTEGER,
    [File Read Hold Frequency] INTEGER,
    [Code Input Datetime Edit Pattern] TEXT(255) COLLATE NOCASE,
    [Code Input Value In Quotes] TEXT(1) COLLATE NOCASE,
    [Status] TEXT(255) COLLATE NOCASE,
    [FK TCR Id] INTEGER NOT NULL,
    [FK TTR Id] INTEGER NOT NULL,
    [FK COL Id] INTEGER,
    [FK TAB Id] INTEGER,
    [FK DBS Id] INTEGER NOT NULL,
    [FK TSO Id] INTEGER NOT NULL,
    [temp Last Value] LONGTEXT COLLATE NOCASE,
    [temp Hold Counter] INTEGER,
    [temp Last Row Processed] INTEGER,
    [temp Last Column Processed] INTEGER,
    [temp Total Rows] INTEGER,
    [temp Total Columns] INTEGER,
    PRIMARY KEY ([FK DBS Id], [FK TSO Id], [FK TTR Id], [FK TCR Id])
);
