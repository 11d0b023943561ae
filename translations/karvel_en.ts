<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>Backup</name>
    <message>
        <source>Trying to backup to %1</source>
        <translation>Trying to backup to %1</translation>
    </message>
    <message>
        <source>output file already exists</source>
        <translation>output file already exists</translation>
    </message>
    <message>
        <source>Backup completed successfully to %1</source>
        <translation>Backup completed successfully to %1</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
</context>
<context>
    <name>CsvImport</name>
    <message>
        <source>the file does not exist</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>Could not open %1: %2</translation>
    </message>
    <message>
        <source>Error importing CSV: %1</source>
        <translation>Error importing CSV: %1</translation>
    </message>
</context>
<context>
    <name>CsvReader</name>
    <message>
        <source>the file is not UTF-8 text (invalid byte sequence on line %1); save it as UTF-8 and import it again</source>
        <translation>the file is not UTF-8 text (invalid byte sequence on line %1); save it as UTF-8 and import it again</translation>
    </message>
    <message>
        <source>the file holds a NUL character on line %1, so it is not a text file</source>
        <translation>the file holds a NUL character on line %1, so it is not a text file</translation>
    </message>
    <message>
        <source>could not read the file: %1</source>
        <translation>could not read the file: %1</translation>
    </message>
    <message>
        <source>the file changed while it was being read</source>
        <translation>the file changed while it was being read</translation>
    </message>
    <message>
        <source>the record on line %1 is longer than %2 characters</source>
        <translation>the record on line %1 is longer than %2 characters</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>Success connecting/creating database at: %1</source>
        <translation>Success connecting/creating database at: %1</translation>
    </message>
    <message>
        <source>Error connecting to and creating database at: %1 - %2</source>
        <translation>Error connecting to and creating database at: %1 - %2</translation>
    </message>
    <message>
        <source><byte value="xd"/>
(Database path:%1)</source>
        <translation><byte value="xd"/>
(Database path:%1)</translation>
    </message>
    <message>
        <source>Table vault created successfully at: %1</source>
        <translation>Table vault created successfully at: %1</translation>
    </message>
    <message>
        <source>Error creating table vault at: %1 - %2</source>
        <translation>Error creating table vault at: %1 - %2</translation>
    </message>
    <message>
        <source>Could not reach the database at: %1<byte value="xd"/>
%2</source>
        <translation>Could not reach the database at: %1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>table vault recreated</source>
        <translation>table vault recreated</translation>
    </message>
    <message>
        <source>Error recreating table %1</source>
        <translation>Error recreating table %1</translation>
    </message>
    <message>
        <source>Error recreating table: %1</source>
        <translation>Error recreating table: %1</translation>
    </message>
</context>
<context>
    <name>ForeignCsv</name>
    <message>
        <source>line %1: %2 fields, but a %3 export has %4</source>
        <translation>line %1: %2 fields, but a %3 export has %4</translation>
    </message>
    <message>
        <source>line %1: %2 fields where the header has %3</source>
        <translation>line %1: %2 fields where the header has %3</translation>
    </message>
</context>
<context>
    <name>LoginMessages</name>
    <message>
        <source>Incorrect password</source>
        <translation>Incorrect password</translation>
    </message>
    <message>
        <source>The typed passwords are not the same</source>
        <translation>The typed passwords are not the same</translation>
    </message>
    <message>
        <source>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following: uppercase, lowercase, numbers, symbols</source>
        <translation>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following: uppercase, lowercase, numbers, symbols</translation>
    </message>
</context>
<context>
    <name>PasswordChange</name>
    <message>
        <source>Could not move %1 back to %2</source>
        <translation>Could not move %1 back to %2</translation>
    </message>
    <message>
        <source>Previous vault file moved back to %1</source>
        <translation>Previous vault file moved back to %1</translation>
    </message>
    <message>
        <source>Removed %1</source>
        <translation>Removed %1</translation>
    </message>
    <message>
        <source>The current password is incorrect</source>
        <translation>The current password is incorrect</translation>
    </message>
    <message>
        <source>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following conditions: uppercase, lowercase, numbers and symbols</source>
        <translation>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following conditions: uppercase, lowercase, numbers and symbols</translation>
    </message>
    <message>
        <source>The new passwords do not match</source>
        <translation>The new passwords do not match</translation>
    </message>
    <message>
        <source>No vault at %1</source>
        <translation>No vault at %1</translation>
    </message>
    <message>
        <source>Another password change is running in %1</source>
        <translation>Another password change is running in %1</translation>
    </message>
    <message>
        <source>Could not remove %1</source>
        <translation>Could not remove %1</translation>
    </message>
    <message>
        <source>The vault is open in another program: %1</source>
        <translation>The vault is open in another program: %1</translation>
    </message>
    <message>
        <source>Creating temp database</source>
        <translation>Creating temp database</translation>
    </message>
    <message>
        <source>temp database opened</source>
        <translation>temp database opened</translation>
    </message>
    <message>
        <source>temp database created</source>
        <translation>temp database created</translation>
    </message>
    <message>
        <source>MainDBConnection opened</source>
        <translation>MainDBConnection opened</translation>
    </message>
    <message>
        <source>Attaching database</source>
        <translation>Attaching database</translation>
    </message>
    <message>
        <source>Inserting into temp</source>
        <translation>Inserting into temp</translation>
    </message>
    <message>
        <source>Insert done</source>
        <translation>Insert done</translation>
    </message>
    <message>
        <source>Detaching temp</source>
        <translation>Detaching temp</translation>
    </message>
    <message>
        <source>Detach done</source>
        <translation>Detach done</translation>
    </message>
    <message>
        <source>Could not move %1 to %2</source>
        <translation>Could not move %1 to %2</translation>
    </message>
    <message>
        <source>the new file does not hold every record</source>
        <translation>the new file does not hold every record</translation>
    </message>
    <message>
        <source>; the previous vault file is kept at %1</source>
        <translation>; the previous vault file is kept at %1</translation>
    </message>
    <message>
        <source>; the records are kept in %1, move that file to %2</source>
        <translation>; the records are kept in %1, move that file to %2</translation>
    </message>
    <message>
        <source>not removed</source>
        <translation>not removed</translation>
    </message>
    <message>
        <source>The previous vault file could not be removed: %1 (%2)</source>
        <translation>The previous vault file could not be removed: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Restore</name>
    <message>
        <source>file not found: %1</source>
        <translation>file not found: %1</translation>
    </message>
    <message>
        <source>Opening db</source>
        <translation>Opening db</translation>
    </message>
    <message>
        <source>attach db</source>
        <translation>attach db</translation>
    </message>
    <message>
        <source>the vault table of the backup has other columns</source>
        <translation>the vault table of the backup has other columns</translation>
    </message>
    <message>
        <source>begin transaction</source>
        <translation>begin transaction</translation>
    </message>
    <message>
        <source>insert into</source>
        <translation>insert into</translation>
    </message>
    <message>
        <source>commit</source>
        <translation>commit</translation>
    </message>
    <message>
        <source>detattach db</source>
        <translation>detattach db</translation>
    </message>
</context>
<context>
    <name>karvel::MaintenancePage</name>
    <message>
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Purge deleted records</source>
        <translation>Purge deleted records</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>SQL</source>
        <translation>SQL</translation>
    </message>
    <message>
        <source>Recreate DataBase</source>
        <translation>Recreate DataBase</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Clear Logs</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Current password:</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>Confirm:</source>
        <translation>Confirm:</translation>
    </message>
</context>
<context>
    <name>karvel::RecordCursor</name>
    <message>
        <source>There is no record to edit</source>
        <translation>There is no record to edit</translation>
    </message>
    <message>
        <source>The record is no longer in the table; nothing was saved.</source>
        <translation>The record is no longer in the table; nothing was saved.</translation>
    </message>
</context>
<context>
    <name>karvel::SyncPage</name>
    <message>
        <source>Start Windows Server</source>
        <translation>Start Windows Server</translation>
    </message>
    <message>
        <source>Start Server</source>
        <translation>Start Server</translation>
    </message>
    <message>
        <source>Sync with Server</source>
        <translation>Sync with Server</translation>
    </message>
    <message>
        <source>Find Local IP</source>
        <translation>Find Local IP</translation>
    </message>
    <message>
        <source>Find Server on the local network</source>
        <translation>Find Server on the local network</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Clear Logs</translation>
    </message>
</context>
</TS>
