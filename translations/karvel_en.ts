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
    <name>BreachedHashes</name>
    <message>
        <source>could not open the breached-password file %1: %2</source>
        <translation>could not open the breached-password file %1: %2</translation>
    </message>
    <message>
        <source>could not read the breached-password file: %1</source>
        <translation>could not read the breached-password file: %1</translation>
    </message>
    <message>
        <source>the breached-password file has a line that is not a SHA-1 hash (40 hexadecimal digits), a colon and a count, at byte %1</source>
        <translation>the breached-password file has a line that is not a SHA-1 hash (40 hexadecimal digits), a colon and a count, at byte %1</translation>
    </message>
    <message>
        <source>the breached-password file is not ordered by hash (the line at byte %1 is out of place)</source>
        <translation>the breached-password file is not ordered by hash (the line at byte %1 is out of place)</translation>
    </message>
</context>
<context>
    <name>ComboLists</name>
    <message>
        <source>Value &quot;%1&quot; not found in the ComboBox.</source>
        <translation>Value &quot;%1&quot; not found in the ComboBox.</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>This file is for importing into Karvel. It is not safe to open in a spreadsheet as it is: a value that begins with =, +, -, @ or a tab can run as a formula. For viewing, write a copy with karvel-cli export --spreadsheet-safe.</source>
        <translation>This file is for importing into Karvel. It is not safe to open in a spreadsheet as it is: a value that begins with =, +, -, @ or a tab can run as a formula. For viewing, write a copy with karvel-cli export --spreadsheet-safe.</translation>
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
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>lines %1</source>
        <translation>lines %1</translation>
    </message>
    <message>
        <source>Rows skipped (fewer than 12 fields): %1 (%2)</source>
        <translation>Rows skipped (fewer than 12 fields): %1 (%2)</translation>
    </message>
    <message>
        <source>Rows cut to their first 12 fields (more than 12): %1 (%2)</source>
        <translation>Rows cut to their first 12 fields (more than 12): %1 (%2)</translation>
    </message>
    <message>
        <source>Records added: %1 (%2 CSV)</source>
        <translation>Records added: %1 (%2 CSV)</translation>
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
    <name>Discovery</name>
    <message>
        <source>Server found at IP: %1</source>
        <translation>Server found at IP: %1</translation>
    </message>
    <message>
        <source>Server not found at IP: %1</source>
        <translation>Server not found at IP: %1</translation>
    </message>
    <message>
        <source>Total IP&apos;s: %1</source>
        <translation>Total IP&apos;s: %1</translation>
    </message>
    <message>
        <source>Trying %1 - timeout: %2</source>
        <translation>Trying %1 - timeout: %2</translation>
    </message>
    <message>
        <source>Server found at %1 -  timeout: %2 ms</source>
        <translation>Server found at %1 -  timeout: %2 ms</translation>
    </message>
    <message>
        <source>Server found at %1</source>
        <translation>Server found at %1</translation>
    </message>
    <message>
        <source>Client: ERROR</source>
        <translation>Client: ERROR</translation>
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
    <name>HealthCommand</name>
    <message>
        <source>Weak passwords: %1</source>
        <translation>Weak passwords: %1</translation>
    </message>
    <message>
        <source>Reused passwords: %1</source>
        <translation>Reused passwords: %1</translation>
    </message>
    <message>
        <source>Records not changed for a year: %1</source>
        <translation>Records not changed for a year: %1</translation>
    </message>
    <message>
        <source>Breached passwords: %1</source>
        <translation>Breached passwords: %1</translation>
    </message>
    <message>
        <source>Breached passwords: not checked (no --breached file)</source>
        <translation>Breached passwords: not checked (no --breached file)</translation>
    </message>
    <message>
        <source>--format takes text or csv, not %1</source>
        <translation>--format takes text or csv, not %1</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Checking</translation>
    </message>
</context>
<context>
    <name>HealthReport</name>
    <message>
        <source>weak password</source>
        <translation>weak password</translation>
    </message>
    <message>
        <source>reused password</source>
        <translation>reused password</translation>
    </message>
    <message>
        <source>not changed for a year</source>
        <translation>not changed for a year</translation>
    </message>
    <message>
        <source>breached password</source>
        <translation>breached password</translation>
    </message>
    <message>
        <source>about %1 bits of entropy, under %2</source>
        <translation>about %1 bits of entropy, under %2</translation>
    </message>
    <message>
        <source>fewer than 8 characters or fewer than 3 of the kinds upper case, lower case, digit, symbol</source>
        <translation>fewer than 8 characters or fewer than 3 of the kinds upper case, lower case, digit, symbol</translation>
    </message>
    <message>
        <source>group %1: %2 records share this password</source>
        <translation>group %1: %2 records share this password</translation>
    </message>
    <message>
        <source>last changed on %1</source>
        <translation>last changed on %1</translation>
    </message>
    <message>
        <source>seen %1 times in breaches</source>
        <translation>seen %1 times in breaches</translation>
    </message>
</context>
<context>
    <name>KarvelCli</name>
    <message>
        <source>Backup failed: </source>
        <translation>Backup failed: </translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>Exporting</translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>unknown format %1 (one of %2)</source>
        <translation>unknown format %1 (one of %2)</translation>
    </message>
    <message>
        <source>Importing</source>
        <translation>Importing</translation>
    </message>
    <message>
        <source>Import failed: </source>
        <translation>Import failed: </translation>
    </message>
    <message>
        <source>init takes no arguments</source>
        <translation>init takes no arguments</translation>
    </message>
    <message>
        <source>A vault already exists at %1</source>
        <translation>A vault already exists at %1</translation>
    </message>
    <message>
        <source>New password: </source>
        <translation>New password: </translation>
    </message>
    <message>
        <source>Confirm: </source>
        <translation>Confirm: </translation>
    </message>
    <message>
        <source>Vault created at %1</source>
        <translation>Vault created at %1</translation>
    </message>
    <message>
        <source>%1 takes no file</source>
        <translation>%1 takes no file</translation>
    </message>
    <message>
        <source>%1 takes one file</source>
        <translation>%1 takes one file</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>The password could not be changed</source>
        <translation>The password could not be changed</translation>
    </message>
    <message>
        <source>Password changed successfully</source>
        <translation>Password changed successfully</translation>
    </message>
    <message>
        <source>Records purged: %1</source>
        <translation>Records purged: %1</translation>
    </message>
    <message>
        <source>Purge failed: </source>
        <translation>Purge failed: </translation>
    </message>
    <message>
        <source>Database restored successfully from %1</source>
        <translation>Database restored successfully from %1</translation>
    </message>
    <message>
        <source>Restore failed: </source>
        <translation>Restore failed: </translation>
    </message>
    <message>
        <source>--allow needs an IPv4 address or CIDR block</source>
        <translation>--allow needs an IPv4 address or CIDR block</translation>
    </message>
    <message>
        <source>--allow and --allow-any exclude each other</source>
        <translation>--allow and --allow-any exclude each other</translation>
    </message>
    <message>
        <source>serve takes no positional argument</source>
        <translation>serve takes no positional argument</translation>
    </message>
    <message>
        <source>--bind needs an IPv4 address</source>
        <translation>--bind needs an IPv4 address</translation>
    </message>
    <message>
        <source>Answering this computer only: other addresses need --allow ADDR or --allow-any.</source>
        <translation>Answering this computer only: other addresses need --allow ADDR or --allow-any.</translation>
    </message>
    <message>
        <source>Server: Server started, waiting for connections...</source>
        <translation>Server: Server started, waiting for connections...</translation>
    </message>
    <message>
        <source>Server: Server stopped.</source>
        <translation>Server: Server stopped.</translation>
    </message>
    <message>
        <source>sync takes one HOST</source>
        <translation>sync takes one HOST</translation>
    </message>
    <message>
        <source>Invalid IP</source>
        <translation>Invalid IP</translation>
    </message>
    <message>
        <source>Sending records</source>
        <translation>Sending records</translation>
    </message>
    <message>
        <source>Receiving records</source>
        <translation>Receiving records</translation>
    </message>
    <message>
        <source>Server not found at IP: %1</source>
        <translation>Server not found at IP: %1</translation>
    </message>
    <message>
        <source>Could not connect to the server</source>
        <translation>Could not connect to the server</translation>
    </message>
    <message>
        <source>Could not disconnect from the server</source>
        <translation>Could not disconnect from the server</translation>
    </message>
    <message>
        <source>no password on standard input</source>
        <translation>no password on standard input</translation>
    </message>
    <message>
        <source>no terminal to read the password from (use --password-stdin)</source>
        <translation>no terminal to read the password from (use --password-stdin)</translation>
    </message>
    <message>
        <source>The password is too long: at most %1 bytes</source>
        <translation>The password is too long: at most %1 bytes</translation>
    </message>
    <message>
        <source>No vault at %1</source>
        <translation>No vault at %1</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>Removed %1</source>
        <translation>Removed %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 records found.</source>
        <translation>%1 records found.</translation>
    </message>
    <message>
        <source>No records found.</source>
        <translation>No records found.</translation>
    </message>
    <message>
        <source>Error query the table - </source>
        <translation>Error query the table - </translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>unknown command %1</translation>
    </message>
    <message>
        <source>Could not listen on port %1: %2</source>
        <translation>Could not listen on port %1: %2</translation>
    </message>
    <message>
        <source>Type this code on the other computer, nowhere else; it is good for 3 minutes. This computer: &quot;%1&quot;, key %2, port %3.</source>
        <translation>Type this code on the other computer, nowhere else; it is good for 3 minutes. This computer: &quot;%1&quot;, key %2, port %3.</translation>
    </message>
    <message>
        <source>Code shown on the other computer: </source>
        <translation>Code shown on the other computer: </translation>
    </message>
    <message>
        <source>No pairing code was given</source>
        <translation>No pairing code was given</translation>
    </message>
    <message>
        <source>A pairing code is six digits</source>
        <translation>A pairing code is six digits</translation>
    </message>
    <message>
        <source>pair --show-code takes no HOST</source>
        <translation>pair --show-code takes no HOST</translation>
    </message>
    <message>
        <source>pair takes one HOST, or --show-code</source>
        <translation>pair takes one HOST, or --show-code</translation>
    </message>
    <message>
        <source>--bind goes with --show-code</source>
        <translation>--bind goes with --show-code</translation>
    </message>
    <message>
        <source>Pairing failed: </source>
        <translation>Pairing failed: </translation>
    </message>
    <message>
        <source>Forgot &quot;%1&quot;, key %2</source>
        <translation>Forgot &quot;%1&quot;, key %2</translation>
    </message>
    <message>
        <source>This computer has a new key, %1; every pairing was forgotten</source>
        <translation>This computer has a new key, %1; every pairing was forgotten</translation>
    </message>
    <message>
        <source>Paired computers: </source>
        <translation>Paired computers: </translation>
    </message>
    <message>
        <source>Health report failed: </source>
        <translation>Health report failed: </translation>
    </message>
    <message>
        <source>TOTP failed: </source>
        <translation>TOTP failed: </translation>
    </message>
    <message>
        <source>--allow and --allow-any concern the plain listener, not --secure</source>
        <translation>--allow and --allow-any concern the plain listener, not --secure</translation>
    </message>
    <message>
        <source>No paired computer has the address or name %1</source>
        <translation>No paired computer has the address or name %1</translation>
    </message>
    <message>
        <source>The new name is empty</source>
        <translation>The new name is empty</translation>
    </message>
    <message>
        <source>Another paired computer is already named %1</source>
        <translation>Another paired computer is already named %1</translation>
    </message>
    <message>
        <source>Renamed &quot;%1&quot; to &quot;%2&quot;, key %3</source>
        <translation>Renamed &quot;%1&quot; to &quot;%2&quot;, key %3</translation>
    </message>
    <message>
        <source>peers takes no argument, --forget NAME, --rename NAME NEWNAME or --reset-identity</source>
        <translation>peers takes no argument, --forget NAME, --rename NAME NEWNAME or --reset-identity</translation>
    </message>
    <message>
        <source>No paired computer is named %1</source>
        <translation>No paired computer is named %1</translation>
    </message>
    <message>
        <source>%1 paired computers are named %2; give the fingerprint of one</source>
        <translation>%1 paired computers are named %2; give the fingerprint of one</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Cannot write the settings file %1</source>
        <translation>Cannot write the settings file %1</translation>
    </message>
</context>
<context>
    <name>LineChannel</name>
    <message>
        <source>Connection closed gracefully.</source>
        <translation>Connection closed gracefully.</translation>
    </message>
    <message>
        <source>Connection closed.</source>
        <translation>Connection closed.</translation>
    </message>
    <message>
        <source>Not connected.</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <source>Read timed out.</source>
        <translation>Read timed out.</translation>
    </message>
    <message>
        <source>Max line length exceeded.</source>
        <translation>Max line length exceeded.</translation>
    </message>
    <message>
        <source>Write timed out.</source>
        <translation>Write timed out.</translation>
    </message>
    <message>
        <source>The secure connection failed: %1</source>
        <translation>The secure connection failed: %1</translation>
    </message>
    <message>
        <source>The secure connection timed out.</source>
        <translation>The secure connection timed out.</translation>
    </message>
    <message>
        <source>The secure connection failed: not TLS 1.3</source>
        <translation>The secure connection failed: not TLS 1.3</translation>
    </message>
    <message>
        <source>No TLS policy</source>
        <translation>No TLS policy</translation>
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
    <name>OwnerOnly</name>
    <message>
        <source>Could not create the folder %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>Could not read the folder %1</source>
        <translation>Could not read the folder %1</translation>
    </message>
    <message>
        <source>The folder %1 belongs to another user; move it away and try again</source>
        <translation>The folder %1 belongs to another user; move it away and try again</translation>
    </message>
    <message>
        <source>Could not make the folder %1 private to its owner</source>
        <translation>Could not make the folder %1 private to its owner</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>libsodium could not be initialised</source>
        <translation>libsodium could not be initialised</translation>
    </message>
    <message>
        <source>The key exchange could not make its share</source>
        <translation>The key exchange could not make its share</translation>
    </message>
    <message>
        <source>Could not make the sync identity (%1)</source>
        <translation>Could not make the sync identity (%1)</translation>
    </message>
    <message>
        <source>No pairing to store</source>
        <translation>No pairing to store</translation>
    </message>
    <message>
        <source>The stored sync identity is damaged</source>
        <translation>The stored sync identity is damaged</translation>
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
    <name>ProgramFormat</name>
    <message>
        <source>it is not a program for %1 (not a runnable %2 file)</source>
        <translation>it is not a program for %1 (not a runnable %2 file)</translation>
    </message>
    <message>
        <source>it is not a program for %1: it is built for another processor (%2)</source>
        <translation>it is not a program for %1: it is built for another processor (%2)</translation>
    </message>
</context>
<context>
    <name>Protocol</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>RecordJson</name>
    <message>
        <source>No date and time in %1</source>
        <translation>No date and time in %1</translation>
    </message>
    <message>
        <source>Value &apos;%1&apos; not found</source>
        <translation>Value &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>Value &apos;%1&apos; is not a text</source>
        <translation>Value &apos;%1&apos; is not a text</translation>
    </message>
    <message>
        <source>Value &apos;%1&apos; is not a flag</source>
        <translation>Value &apos;%1&apos; is not a flag</translation>
    </message>
</context>
<context>
    <name>RecordMerge</name>
    <message>
        <source>Invalid date and time in &apos;%1&apos;</source>
        <translation>Invalid date and time in &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Client: %1</source>
        <translation>Client: %1</translation>
    </message>
    <message>
        <source>## Local:  %1</source>
        <translation>## Local:  %1</translation>
    </message>
    <message>
        <source>## Remote: %1</source>
        <translation>## Remote: %1</translation>
    </message>
    <message>
        <source>Client S: Record %1: %2</source>
        <translation>Client S: Record %1: %2</translation>
    </message>
</context>
<context>
    <name>ReleaseComment</name>
    <message>
        <source>its trusted comment &quot;%1&quot; does not name a release in the form &quot;karvel VERSION PLATFORM&quot;</source>
        <translation>its trusted comment &quot;%1&quot; does not name a release in the form &quot;karvel VERSION PLATFORM&quot;</translation>
    </message>
    <message>
        <source>it is signed as version %1, but version %2 is advertised</source>
        <translation>it is signed as version %1, but version %2 is advertised</translation>
    </message>
    <message>
        <source>its trusted comment &quot;%1&quot; names no platform; a release names the one it is built for, as in &quot;karvel %2 %3&quot;</source>
        <translation>its trusted comment &quot;%1&quot; names no platform; a release names the one it is built for, as in &quot;karvel %2 %3&quot;</translation>
    </message>
    <message>
        <source>it is signed for %1, and this program runs on %2</source>
        <translation>it is signed for %1, and this program runs on %2</translation>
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
    <message>
        <source>delete main.vault</source>
        <translation>delete main.vault</translation>
    </message>
</context>
<context>
    <name>Rfc4180</name>
    <message>
        <source>the quotation opened in the record on line %1 is never closed</source>
        <translation>the quotation opened in the record on line %1 is never closed</translation>
    </message>
</context>
<context>
    <name>SecureSync</name>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>&quot;%1&quot; presented a different key (paired %2, now %3). Nothing was sent. If Karvel was reinstalled there, forget this computer and pair again.</source>
        <translation>&quot;%1&quot; presented a different key (paired %2, now %3). Nothing was sent. If Karvel was reinstalled there, forget this computer and pair again.</translation>
    </message>
    <message>
        <source>no certificate presented</source>
        <translation>no certificate presented</translation>
    </message>
    <message>
        <source>key %1 is not paired</source>
        <translation>key %1 is not paired</translation>
    </message>
</context>
<context>
    <name>SyncClient</name>
    <message>
        <source>Not connected.</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <source>Already connected.</source>
        <translation>Already connected.</translation>
    </message>
    <message>
        <source>Client: Error disconecting from server</source>
        <translation>Client: Error disconecting from server</translation>
    </message>
    <message>
        <source>Client: Connecting to server...</source>
        <translation>Client: Connecting to server...</translation>
    </message>
    <message>
        <source>Client: Connected to server OK</source>
        <translation>Client: Connected to server OK</translation>
    </message>
    <message>
        <source>Client: Error during disconnection - a send phase is running</source>
        <translation>Client: Error during disconnection - a send phase is running</translation>
    </message>
    <message>
        <source>Client: Disconnected</source>
        <translation>Client: Disconnected</translation>
    </message>
    <message>
        <source>Client: Parsed JSON OK: %1</source>
        <translation>Client: Parsed JSON OK: %1</translation>
    </message>
    <message>
        <source>The reply is not a JSON object</source>
        <translation>The reply is not a JSON object</translation>
    </message>
    <message>
        <source>Client C: Record %1 %2</source>
        <translation>Client C: Record %1 %2</translation>
    </message>
    <message>
        <source>Client: Disconnected from server</source>
        <translation>Client: Disconnected from server</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Records: %1</translation>
    </message>
    <message>
        <source>Client: Receiving %1 records</source>
        <translation>Client: Receiving %1 records</translation>
    </message>
    <message>
        <source>Client: Sent &quot;%1&quot; command to server</source>
        <translation>Client: Sent &quot;%1&quot; command to server</translation>
    </message>
    <message>
        <source>The server sent more records than it announced</source>
        <translation>The server sent more records than it announced</translation>
    </message>
    <message>
        <source>Connection closed.</source>
        <translation>Connection closed.</translation>
    </message>
    <message>
        <source>The JSON value is not an object</source>
        <translation>The JSON value is not an object</translation>
    </message>
    <message>
        <source>Client: Inserted record with GUID: %1</source>
        <translation>Client: Inserted record with GUID: %1</translation>
    </message>
    <message>
        <source>Error inserting record locally:  - %1</source>
        <translation>Error inserting record locally:  - %1</translation>
    </message>
    <message>
        <source>Client: All records received.</source>
        <translation>Client: All records received.</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Client: Sent JSON &quot;%1&quot; to server</source>
        <translation>Client: Sent JSON &quot;%1&quot; to server</translation>
    </message>
    <message>
        <source>Client: Server response: %1</source>
        <translation>Client: Server response: %1</translation>
    </message>
    <message>
        <source>Client: Error receiving response - %1</source>
        <translation>Client: Error receiving response - %1</translation>
    </message>
    <message>
        <source>Client: Connection Error - %1</source>
        <translation>Client: Connection Error - %1</translation>
    </message>
</context>
<context>
    <name>SyncServer</name>
    <message>
        <source>Server: Received data: %1</source>
        <translation>Server: Received data: %1</translation>
    </message>
    <message>
        <source>address not allowed</source>
        <translation>address not allowed</translation>
    </message>
    <message>
        <source>refused by the user</source>
        <translation>refused by the user</translation>
    </message>
    <message>
        <source>too many connections from this address</source>
        <translation>too many connections from this address</translation>
    </message>
    <message>
        <source>too many connections</source>
        <translation>too many connections</translation>
    </message>
    <message>
        <source>Server: Refused connections from %1: %2</source>
        <translation>Server: Refused connections from %1: %2</translation>
    </message>
    <message>
        <source>Server: Received data</source>
        <translation>Server: Received data</translation>
    </message>
    <message>
        <source>Server: Sent Count: %1</source>
        <translation>Server: Sent Count: %1</translation>
    </message>
    <message>
        <source>Server: Entered if GET_RECORDS</source>
        <translation>Server: Entered if GET_RECORDS</translation>
    </message>
    <message>
        <source>Server: Sent all records to client</source>
        <translation>Server: Sent all records to client</translation>
    </message>
    <message>
        <source>Server: Entered else GET_RECORDS</source>
        <translation>Server: Entered else GET_RECORDS</translation>
    </message>
    <message>
        <source>Server: Failed to parse JSON. Data received: </source>
        <translation>Server: Failed to parse JSON. Data received: </translation>
    </message>
    <message>
        <source>The JSON value is not an object</source>
        <translation>The JSON value is not an object</translation>
    </message>
    <message>
        <source>Server: Received JSON - %1</source>
        <translation>Server: Received JSON - %1</translation>
    </message>
    <message>
        <source>Server: Handling RecordSync %1 %2</source>
        <translation>Server: Handling RecordSync %1 %2</translation>
    </message>
    <message>
        <source>Server: Record %1 %2</source>
        <translation>Server: Record %1 %2</translation>
    </message>
</context>
<context>
    <name>SyncState</name>
    <message>
        <source>#OK - Records sent successfully: </source>
        <translation>#OK - Records sent successfully: </translation>
    </message>
    <message>
        <source>#OK - Records received successfully</source>
        <translation>#OK - Records received successfully</translation>
    </message>
    <message>
        <source>#ERROR - An error occurred while sending the records</source>
        <translation>#ERROR - An error occurred while sending the records</translation>
    </message>
    <message>
        <source>#ERROR - An error occurred while receiving the records</source>
        <translation>#ERROR - An error occurred while receiving the records</translation>
    </message>
</context>
<context>
    <name>Totp</name>
    <message>
        <source>the one-time code library did not start: %1</source>
        <translation>the one-time code library did not start: %1</translation>
    </message>
    <message>
        <source>%1 codes are not supported: one-time codes are read from otpauth://totp/ addresses or base32 secrets</source>
        <translation>%1 codes are not supported: one-time codes are read from otpauth://totp/ addresses or base32 secrets</translation>
    </message>
    <message>
        <source>counter-based one-time codes (otpauth://hotp) are not supported, only time-based ones (otpauth://totp)</source>
        <translation>counter-based one-time codes (otpauth://hotp) are not supported, only time-based ones (otpauth://totp)</translation>
    </message>
    <message>
        <source>one-time codes of type &quot;%1&quot; are not supported, only time-based ones (otpauth://totp)</source>
        <translation>one-time codes of type &quot;%1&quot; are not supported, only time-based ones (otpauth://totp)</translation>
    </message>
    <message>
        <source>the one-time code secret is not valid base32</source>
        <translation>the one-time code secret is not valid base32</translation>
    </message>
    <message>
        <source>the one-time code algorithm &quot;%1&quot; is not supported (SHA1, SHA256 or SHA512)</source>
        <translation>the one-time code algorithm &quot;%1&quot; is not supported (SHA1, SHA256 or SHA512)</translation>
    </message>
    <message>
        <source>a one-time code has 6 to 8 digits, not &quot;%1&quot;</source>
        <translation>a one-time code has 6 to 8 digits, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the one-time code period must be a number of seconds from 1 to 86400, not &quot;%1&quot;</source>
        <translation>the one-time code period must be a number of seconds from 1 to 86400, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the one-time code address holds no secret</source>
        <translation>the one-time code address holds no secret</translation>
    </message>
    <message>
        <source>the one-time code field holds no secret</source>
        <translation>the one-time code field holds no secret</translation>
    </message>
    <message>
        <source>the one-time code could not be made: %1</source>
        <translation>the one-time code could not be made: %1</translation>
    </message>
</context>
<context>
    <name>TotpCommand</name>
    <message>
        <source>totp needs the words of a search that finds one record</source>
        <translation>totp needs the words of a search that finds one record</translation>
    </message>
    <message>
        <source>No record found by the search holds a one-time code.</source>
        <translation>No record found by the search holds a one-time code.</translation>
    </message>
    <message>
        <source>%1 records found by the search hold a one-time code; narrow the search to one of them:</source>
        <translation>%1 records found by the search hold a one-time code; narrow the search to one of them:</translation>
    </message>
</context>
<context>
    <name>UpdateStatus</name>
    <message>
        <source>Error checking avaliable updates<byte value="xd"/>
</source>
        <translation>Error checking avaliable updates<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Update to use keep using Karvel</source>
        <comment>check updates</comment>
        <translation>Update to use keep using Karvel</translation>
    </message>
    <message>
        <source>Update to use keep using Karvel</source>
        <translation>Update to use keep using Karvel</translation>
    </message>
    <message>
        <source>There is a new version avaliable<byte value="xd"/>
Local version: %1<byte value="xd"/>
Remote version: %2<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>There is a new version avaliable<byte value="xd"/>
Local version: %1<byte value="xd"/>
Remote version: %2<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>The software is updated<byte value="xd"/>
Local version: %1<byte value="xd"/>
Remote version: %2<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>The software is updated<byte value="xd"/>
Local version: %1<byte value="xd"/>
Remote version: %2<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>This copy of Karvel was installed by a package manager, which also updates it: update it there (for example with apt upgrade).</source>
        <translation>This copy of Karvel was installed by a package manager, which also updates it: update it there (for example with apt upgrade).</translation>
    </message>
    <message>
        <source>Karvel cannot update itself: it may not change %1. Update it the way it was installed.</source>
        <translation>Karvel cannot update itself: it may not change %1. Update it the way it was installed.</translation>
    </message>
</context>
<context>
    <name>UrlOpener</name>
    <message>
        <source>no application accepted the address</source>
        <translation>no application accepted the address</translation>
    </message>
</context>
<context>
    <name>WireTime</name>
    <message>
        <source>Invalid date and time</source>
        <translation>Invalid date and time</translation>
    </message>
</context>
<context>
    <name>karvel::EditorPage</name>
    <message>
        <source>Category: </source>
        <translation>Category: </translation>
    </message>
    <message>
        <source>Type: </source>
        <translation>Type: </translation>
    </message>
    <message>
        <source>Description: </source>
        <translation>Description: </translation>
    </message>
    <message>
        <source>Notes: </source>
        <translation>Notes: </translation>
    </message>
    <message>
        <source>Generate a password</source>
        <translation>Generate a password</translation>
    </message>
    <message>
        <source>Open the address</source>
        <translation>Open the address</translation>
    </message>
    <message>
        <source>Created: </source>
        <translation>Created: </translation>
    </message>
    <message>
        <source>updated: </source>
        <translation>updated: </translation>
    </message>
    <message>
        <source>Deleted: </source>
        <translation>Deleted: </translation>
    </message>
    <message>
        <source>Synced: </source>
        <translation>Synced: </translation>
    </message>
    <message>
        <source>Success adding a record</source>
        <translation>Success adding a record</translation>
    </message>
    <message>
        <source>Error adding a record - </source>
        <translation>Error adding a record - </translation>
    </message>
    <message>
        <source>Enter the description</source>
        <translation>Enter the description</translation>
    </message>
    <message>
        <source>Do you want to save the changes?</source>
        <translation>Do you want to save the changes?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this record?</source>
        <translation>Are you sure you want to delete this record?</translation>
    </message>
    <message>
        <source>the URL must start with http:// or https://</source>
        <translation>the URL must start with http:// or https://</translation>
    </message>
    <message>
        <source>Could not open the URL: </source>
        <translation>Could not open the URL: </translation>
    </message>
    <message>
        <source>%1 s left</source>
        <translation>%1 s left</translation>
    </message>
</context>
<context>
    <name>karvel::HealthPage</name>
    <message>
        <source>Password health</source>
        <translation>Password health</translation>
    </message>
    <message>
        <source>Breached password list:</source>
        <translation>Breached password list:</translation>
    </message>
    <message>
        <source>none (not checked)</source>
        <translation>none (not checked)</translation>
    </message>
    <message>
        <source>Choose the list of breached password hashes</source>
        <translation>Choose the list of breached password hashes</translation>
    </message>
    <message>
        <source>Check without the list</source>
        <translation>Check without the list</translation>
    </message>
    <message>
        <source>Check the passwords</source>
        <translation>Check the passwords</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>Select the list of breached password hashes</source>
        <translation>Select the list of breached password hashes</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>Checking the passwords…</source>
        <translation>Checking the passwords…</translation>
    </message>
    <message>
        <source>The check was cancelled.</source>
        <translation>The check was cancelled.</translation>
    </message>
    <message>
        <source>The check failed: %1</source>
        <translation>The check failed: %1</translation>
    </message>
    <message>
        <source>Weak passwords: %1</source>
        <translation>Weak passwords: %1</translation>
    </message>
    <message>
        <source>Reused passwords: %1</source>
        <translation>Reused passwords: %1</translation>
    </message>
    <message>
        <source>Records not changed for a year: %1</source>
        <translation>Records not changed for a year: %1</translation>
    </message>
    <message>
        <source>Breached passwords: %1</source>
        <translation>Breached passwords: %1</translation>
    </message>
    <message>
        <source>Breached passwords: not checked</source>
        <translation>Breached passwords: not checked</translation>
    </message>
    <message>
        <source>%1 records checked, %2 of them with a password.</source>
        <translation>%1 records checked, %2 of them with a password.</translation>
    </message>
    <message>
        <source>The record is no longer in the vault.</source>
        <translation>The record is no longer in the vault.</translation>
    </message>
</context>
<context>
    <name>karvel::HttpTransfer</name>
    <message>
        <source>Timed out waiting for %1</source>
        <translation>Timed out waiting for %1</translation>
    </message>
    <message>
        <source>Invalid update address: %1</source>
        <translation>Invalid update address: %1</translation>
    </message>
    <message>
        <source>The answer from %1 is too large</source>
        <translation>The answer from %1 is too large</translation>
    </message>
    <message>
        <source>Cannot store the answer</source>
        <translation>Cannot store the answer</translation>
    </message>
    <message>
        <source>Error transferring %1 - server replied: HTTP %2</source>
        <translation>Error transferring %1 - server replied: HTTP %2</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer from %1 arrived (%2 of %3 bytes)</source>
        <translation>The connection closed before the whole answer from %1 arrived (%2 of %3 bytes)</translation>
    </message>
    <message>
        <source>The request for %1 was ended</source>
        <translation>The request for %1 was ended</translation>
    </message>
</context>
<context>
    <name>karvel::IntroPage</name>
    <message>
        <source>Windows computer</source>
        <translation>Windows computer</translation>
    </message>
    <message>
        <source>computer</source>
        <translation>computer</translation>
    </message>
    <message>
        <source>Sync works between your phone and your %1 without any cloud: your data never leaves your devices. The desktop program can be downloaded from https://karvel.example.org.<byte value="xd"/>
<byte value="xd"/>
First steps:<byte value="xd"/>
- on both devices, click the sync icon on the main screen;<byte value="xd"/>
- on the %1, click on the following button: </source>
        <translation>Sync works between your phone and your %1 without any cloud: your data never leaves your devices. The desktop program can be downloaded from https://karvel.example.org.<byte value="xd"/>
<byte value="xd"/>
First steps:<byte value="xd"/>
- on both devices, click the sync icon on the main screen;<byte value="xd"/>
- on the %1, click on the following button: </translation>
    </message>
    <message>
        <source>- on the Android mobile, click on: </source>
        <translation>- on the Android mobile, click on: </translation>
    </message>
    <message>
        <source>- if this is the first time syncing or if you don’t know the server IP, first use the options: </source>
        <translation>- if this is the first time syncing or if you don’t know the server IP, first use the options: </translation>
    </message>
    <message>
        <source>Your safety is our priority.</source>
        <translation>Your safety is our priority.</translation>
    </message>
    <message>
        <source>Sync your data</source>
        <translation>Sync your data</translation>
    </message>
    <message>
        <source>Backup, restore, import and export</source>
        <translation>Backup, restore, import and export</translation>
    </message>
    <message>
        <source>Karvel features</source>
        <translation>Karvel features</translation>
    </message>
    <message>
        <source>Smart entry</source>
        <translation>Smart entry</translation>
    </message>
    <message>
        <source>About Karvel</source>
        <translation>About Karvel</translation>
    </message>
    <message>
        <source>Our app uses CipherSQL with AES-256 encryption to protect your sensitive data. AES-256 is an encryption standard used worldwide by banks, governments and security companies. Even if someone reaches the database file, without your unique key the data is unreadable: every page of the file is encrypted. This encryption protects your passwords, notes and other records against any unauthorised access.</source>
        <translation>Our app uses CipherSQL with AES-256 encryption to protect your sensitive data. AES-256 is an encryption standard used worldwide by banks, governments and security companies. Even if someone reaches the database file, without your unique key the data is unreadable: every page of the file is encrypted. This encryption protects your passwords, notes and other records against any unauthorised access.</translation>
    </message>
    <message>
        <source>Karvel performs backup and restore on the local device. Backups stay on your device only, with no cloud and no outside server. You can also import records from Excel and export them to Excel.</source>
        <translation>Karvel performs backup and restore on the local device. Backups stay on your device only, with no cloud and no outside server. You can also import records from Excel and export them to Excel.</translation>
    </message>
    <message>
        <source>The features of Karvel include:<byte value="xd"/>
- search by any field;<byte value="xd"/>
- field names of your choice;<byte value="xd"/>
- automatic hiding of passwords and codes, by keywords in the field name;<byte value="xd"/>
- a secure password generator;<byte value="xd"/>
- copying to the clipboard;<byte value="xd"/>
- quick opening of addresses that contain &quot;https://&quot;.<byte value="xd"/>
<byte value="xd"/>
Security options:<byte value="xd"/>
- the program locks itself when it loses the focus or stays inactive;<byte value="xd"/>
- whatever was copied to the clipboard is cleared when the program ends.</source>
        <translation>The features of Karvel include:<byte value="xd"/>
- search by any field;<byte value="xd"/>
- field names of your choice;<byte value="xd"/>
- automatic hiding of passwords and codes, by keywords in the field name;<byte value="xd"/>
- a secure password generator;<byte value="xd"/>
- copying to the clipboard;<byte value="xd"/>
- quick opening of addresses that contain &quot;https://&quot;.<byte value="xd"/>
<byte value="xd"/>
Security options:<byte value="xd"/>
- the program locks itself when it loses the focus or stays inactive;<byte value="xd"/>
- whatever was copied to the clipboard is cleared when the program ends.</translation>
    </message>
    <message>
        <source>The field names are customizable. Categories and types appear and disappear with the records that use them. A value is hidden when its field name contains one of these keywords: password, passcode, pin, code, secret, multichannel. The password field has a secure password generator, the &quot;url&quot; field has a button that opens addresses starting with &quot;https://&quot;, and every field has a copy button; what was copied is cleared from the clipboard when the program ends.</source>
        <translation>The field names are customizable. Categories and types appear and disappear with the records that use them. A value is hidden when its field name contains one of these keywords: password, passcode, pin, code, secret, multichannel. The password field has a secure password generator, the &quot;url&quot; field has a button that opens addresses starting with &quot;https://&quot;, and every field has a copy button; what was copied is cleared from the clipboard when the program ends.</translation>
    </message>
    <message>
        <source>Karvel is a personal password vault, simple and safe. Your data lives in a single encrypted file on your computer and only syncs directly with your own devices, on your local network. For suggestions or help write to support@karvel.example.org.</source>
        <translation>Karvel is a personal password vault, simple and safe. Your data lives in a single encrypted file on your computer and only syncs directly with your own devices, on your local network. For suggestions or help write to support@karvel.example.org.</translation>
    </message>
    <message>
        <source>Do not show this screen again</source>
        <translation>Do not show this screen again</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>karvel::KarvelApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>karvel::LoginPage</name>
    <message>
        <source>Karvel - Simple and Safe</source>
        <translation>Karvel - Simple and Safe</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Try again in %1 s</source>
        <translation>Try again in %1 s</translation>
    </message>
</context>
<context>
    <name>karvel::MainWindow</name>
    <message>
        <source>Karvel - ver. </source>
        <translation>Karvel - ver. </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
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
    <message>
        <source>Check updates</source>
        <translation>Check updates</translation>
    </message>
    <message>
        <source>Get DB Path</source>
        <translation>Get DB Path</translation>
    </message>
    <message>
        <source>Changing the master password…</source>
        <translation>Changing the master password…</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>The password could not be changed</source>
        <translation>The password could not be changed</translation>
    </message>
    <message>
        <source>Password changed successfully</source>
        <translation>Password changed successfully</translation>
    </message>
    <message>
        <source>Making the backup…</source>
        <translation>Making the backup…</translation>
    </message>
    <message>
        <source>Backup failed: %1</source>
        <translation>Backup failed: %1</translation>
    </message>
    <message>
        <source>Backup completed successfully to %1</source>
        <translation>Backup completed successfully to %1</translation>
    </message>
    <message>
        <source>Select Sqllite File</source>
        <translation>Select Sqllite File</translation>
    </message>
    <message>
        <source>Sqllite Files (*.db);;All Files (*.*)</source>
        <translation>Sqllite Files (*.db);;All Files (*.*)</translation>
    </message>
    <message>
        <source>No file was selected</source>
        <translation>No file was selected</translation>
    </message>
    <message>
        <source>RestoreSQLCipherDatabase: %1</source>
        <translation>RestoreSQLCipherDatabase: %1</translation>
    </message>
    <message>
        <source>Restoring the backup…</source>
        <translation>Restoring the backup…</translation>
    </message>
    <message>
        <source>Restore failed: %1</source>
        <translation>Restore failed: %1</translation>
    </message>
    <message>
        <source>Database restored successfully from %1</source>
        <translation>Database restored successfully from %1</translation>
    </message>
    <message>
        <source>Removing the deleted records…</source>
        <translation>Removing the deleted records…</translation>
    </message>
    <message>
        <source>Select CSV File</source>
        <translation>Select CSV File</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;All Files (*.*)</source>
        <translation>CSV Files (*.csv);;All Files (*.*)</translation>
    </message>
    <message>
        <source>No file selected.</source>
        <translation>No file selected.</translation>
    </message>
    <message>
        <source>Importing records…</source>
        <translation>Importing records…</translation>
    </message>
    <message>
        <source>Import failed: %1</source>
        <translation>Import failed: %1</translation>
    </message>
    <message>
        <source>Import completed successfully.</source>
        <translation>Import completed successfully.</translation>
    </message>
    <message>
        <source>Export to CSV File</source>
        <translation>Export to CSV File</translation>
    </message>
    <message>
        <source>Exporting records…</source>
        <translation>Exporting records…</translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>Export completed successfully: %1 records written to %2</source>
        <translation>Export completed successfully: %1 records written to %2</translation>
    </message>
</context>
<context>
    <name>karvel::Navigator</name>
    <message>
        <source>(%1 log lines dropped)</source>
        <translation>(%1 log lines dropped)</translation>
    </message>
</context>
<context>
    <name>karvel::QtDialogs</name>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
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
    <name>karvel::RecordListPage</name>
    <message>
        <source>Search:</source>
        <translation>Search:</translation>
    </message>
    <message>
        <source>Show deleted</source>
        <translation>Show deleted</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Lock now</source>
        <translation>Lock now</translation>
    </message>
    <message>
        <source>%1 records found.</source>
        <translation>%1 records found.</translation>
    </message>
    <message>
        <source>No records found.</source>
        <translation>No records found.</translation>
    </message>
    <message>
        <source>Records: </source>
        <translation>Records: </translation>
    </message>
    <message>
        <source>Error query the table - </source>
        <translation>Error query the table - </translation>
    </message>
    <message>
        <source>Password health</source>
        <translation>Password health</translation>
    </message>
</context>
<context>
    <name>karvel::SqlConsolePage</name>
    <message>
        <source>Records: </source>
        <translation>Records: </translation>
    </message>
    <message>
        <source>Dataset did not open successfully.</source>
        <translation>Dataset did not open successfully.</translation>
    </message>
    <message>
        <source>An error occurred: </source>
        <translation>An error occurred: </translation>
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
    <message>
        <source>Stop Server</source>
        <translation>Stop Server</translation>
    </message>
    <message>
        <source>Port server:</source>
        <translation>Port server:</translation>
    </message>
    <message>
        <source>Send records</source>
        <translation>Send records</translation>
    </message>
    <message>
        <source>Request records</source>
        <translation>Request records</translation>
    </message>
    <message>
        <source>Test string</source>
        <translation>Test string</translation>
    </message>
    <message>
        <source>Send test string</source>
        <translation>Send test string</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>The server stops when Karvel locks or after %1 minutes without a request, and asks before it answers each new address.</source>
        <translation>The server stops when Karvel locks or after %1 minutes without a request, and asks before it answers each new address.</translation>
    </message>
    <message>
        <source>The server stops when Karvel locks, and asks before it answers each new address.</source>
        <translation>The server stops when Karvel locks, and asks before it answers each new address.</translation>
    </message>
    <message>
        <source>Working as server</source>
        <translation>Working as server</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Client: </source>
        <translation>Client: </translation>
    </message>
    <message>
        <source>Server: </source>
        <translation>Server: </translation>
    </message>
    <message>
        <source>Server: Karvel&apos;s lock stopped the server.</source>
        <translation>Server: Karvel&apos;s lock stopped the server.</translation>
    </message>
    <message>
        <source>Client: Karvel&apos;s lock cut the sync off.</source>
        <translation>Client: Karvel&apos;s lock cut the sync off.</translation>
    </message>
    <message>
        <source>Allow %1 to read and change the records?</source>
        <translation>Allow %1 to read and change the records?</translation>
    </message>
    <message>
        <source>Server: %1 may read and change the records.</source>
        <translation>Server: %1 may read and change the records.</translation>
    </message>
    <message>
        <source>Server: %1 refused until the server starts again.</source>
        <translation>Server: %1 refused until the server starts again.</translation>
    </message>
    <message>
        <source>Server: stopped after %1 minutes without a request.</source>
        <translation>Server: stopped after %1 minutes without a request.</translation>
    </message>
    <message>
        <source>Server: Server started, waiting for connections...</source>
        <translation>Server: Server started, waiting for connections...</translation>
    </message>
    <message>
        <source>Server: Server stopped.</source>
        <translation>Server: Server stopped.</translation>
    </message>
    <message>
        <source>Invalid IP</source>
        <translation>Invalid IP</translation>
    </message>
    <message>
        <source>Server not found at IP: %1</source>
        <translation>Server not found at IP: %1</translation>
    </message>
    <message>
        <source>Use the option, %1, and try the sync again if the server is found</source>
        <translation>Use the option, %1, and try the sync again if the server is found</translation>
    </message>
    <message>
        <source>Make sure the Windows application is on the same network as the Android device (LAN or WiFi)</source>
        <translation>Make sure the Windows application is on the same network as the Android device (LAN or WiFi)</translation>
    </message>
    <message>
        <source>Sync with %1 (send every record and receive its records)?</source>
        <translation>Sync with %1 (send every record and receive its records)?</translation>
    </message>
    <message>
        <source>Could not connect to the server</source>
        <translation>Could not connect to the server</translation>
    </message>
    <message>
        <source>%1 received records could not be saved. The first: %2</source>
        <translation>%1 received records could not be saved. The first: %2</translation>
    </message>
    <message>
        <source>Could not disconnect from the server</source>
        <translation>Could not disconnect from the server</translation>
    </message>
    <message>
        <source>Server not found!</source>
        <translation>Server not found!</translation>
    </message>
    <message>
        <source>Server found at IP %1</source>
        <translation>Server found at IP %1</translation>
    </message>
    <message>
        <source>Secure port:</source>
        <translation>Secure port:</translation>
    </message>
    <message>
        <source>Secure only: keep the plain port closed (no phone sync)</source>
        <translation>Secure only: keep the plain port closed (no phone sync)</translation>
    </message>
    <message>
        <source>Pair a new computer</source>
        <translation>Pair a new computer</translation>
    </message>
    <message>
        <source>Withdraw the code</source>
        <translation>Withdraw the code</translation>
    </message>
    <message>
        <source>Pair with a computer (address, port, code):</source>
        <translation>Pair with a computer (address, port, code):</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Pair with a computer</source>
        <translation>Pair with a computer</translation>
    </message>
    <message>
        <source>Paired computers:</source>
        <translation>Paired computers:</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Forget</translation>
    </message>
    <message>
        <source>Reset identity</source>
        <translation>Reset identity</translation>
    </message>
    <message>
        <source>Server: the plain port is closed; only paired computers sync.</source>
        <translation>Server: the plain port is closed; only paired computers sync.</translation>
    </message>
    <message>
        <source>Client: encrypted sync with &quot;%1&quot; (key %2) at %3 port %4.</source>
        <translation>Client: encrypted sync with &quot;%1&quot; (key %2) at %3 port %4.</translation>
    </message>
    <message>
        <source>Client: not encrypted: %1 is not a paired computer, the records cross the network in clear.</source>
        <translation>Client: not encrypted: %1 is not a paired computer, the records cross the network in clear.</translation>
    </message>
    <message>
        <source>Forget this computer and pair again?</source>
        <translation>Forget this computer and pair again?</translation>
    </message>
    <message>
        <source>Forgotten: pair that computer again with a new code.</source>
        <translation>Forgotten: pair that computer again with a new code.</translation>
    </message>
    <message>
        <source>This computer: &quot;%1&quot;, key %2</source>
        <translation>This computer: &quot;%1&quot;, key %2</translation>
    </message>
    <message>
        <source>Forget %1? Syncing with that computer will need a new pairing.</source>
        <translation>Forget %1? Syncing with that computer will need a new pairing.</translation>
    </message>
    <message>
        <source>Make a new key for this computer? Every pairing is forgotten, and each computer must be paired again.</source>
        <translation>Make a new key for this computer? Every pairing is forgotten, and each computer must be paired again.</translation>
    </message>
    <message>
        <source>Could not listen on port %1: %2</source>
        <translation>Could not listen on port %1: %2</translation>
    </message>
    <message>
        <source>Type this code on the other computer, nowhere else (%1 left). This computer: &quot;%2&quot;, address %3, port %4.</source>
        <translation>Type this code on the other computer, nowhere else (%1 left). This computer: &quot;%2&quot;, address %3, port %4.</translation>
    </message>
    <message>
        <source>A pairing code is six digits</source>
        <translation>A pairing code is six digits</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Give the computer a name.</source>
        <translation>Give the computer a name.</translation>
    </message>
    <message>
        <source>Another paired computer is already named %1.</source>
        <translation>Another paired computer is already named %1.</translation>
    </message>
</context>
<context>
    <name>karvel::UpdatePage</name>
    <message>
        <source>Karvel - Simple and Safe</source>
        <translation>Karvel - Simple and Safe</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Continue without updating</source>
        <translation>Continue without updating</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>karvel::Updater</name>
    <message>
        <source>The downloaded update failed verification and was deleted; nothing was changed. Reason: </source>
        <translation>The downloaded update failed verification and was deleted; nothing was changed. Reason: </translation>
    </message>
    <message>
        <source>its signature could not be fetched (%1)</source>
        <translation>its signature could not be fetched (%1)</translation>
    </message>
    <message>
        <source>There is no update to install: the advertised version &quot;%1&quot; is not newer than this one (%2).</source>
        <translation>There is no update to install: the advertised version &quot;%1&quot; is not newer than this one (%2).</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Cannot create the download in %1: %2</source>
        <translation>Cannot create the download in %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>Failed to make %1 runnable: %2</source>
        <translation>Failed to make %1 runnable: %2</translation>
    </message>
    <message>
        <source>Failed to rename downloaded file %1 to %2</source>
        <translation>Failed to rename downloaded file %1 to %2</translation>
    </message>
    <message>
        <source>Failed to rename the running executable to karvel.bak.</source>
        <translation>Failed to rename the running executable to karvel.bak.</translation>
    </message>
    <message>
        <source>Failed to delete existing karvel.bak: %1</source>
        <translation>Failed to delete existing karvel.bak: %1</translation>
    </message>
    <message>
        <source>Failed to start %1</source>
        <translation>Failed to start %1</translation>
    </message>
</context>
<context>
    <name>karvel::pairing::PairingHost</name>
    <message>
        <source>The code did not match (%1 tries left)</source>
        <translation>The code did not match (%1 tries left)</translation>
    </message>
    <message>
        <source>The code did not match</source>
        <translation>The code did not match</translation>
    </message>
    <message>
        <source>The code expired</source>
        <translation>The code expired</translation>
    </message>
    <message>
        <source>The code was voided after three wrong tries</source>
        <translation>The code was voided after three wrong tries</translation>
    </message>
    <message>
        <source>The code was withdrawn</source>
        <translation>The code was withdrawn</translation>
    </message>
    <message>
        <source>Another computer is pairing with that code right now</source>
        <translation>Another computer is pairing with that code right now</translation>
    </message>
    <message>
        <source>The other computer speaks another version of the pairing exchange</source>
        <translation>The other computer speaks another version of the pairing exchange</translation>
    </message>
    <message>
        <source>The other computer broke off the pairing exchange</source>
        <translation>The other computer broke off the pairing exchange</translation>
    </message>
    <message>
        <source>The connection ended before the pairing did</source>
        <translation>The connection ended before the pairing did</translation>
    </message>
    <message>
        <source>The other computer stopped answering</source>
        <translation>The other computer stopped answering</translation>
    </message>
    <message>
        <source>The pairing failed</source>
        <translation>The pairing failed</translation>
    </message>
    <message>
        <source>Paired with &quot;%1&quot;, key %2</source>
        <translation>Paired with &quot;%1&quot;, key %2</translation>
    </message>
</context>
<context>
    <name>karvel::pairing::PairingJoin</name>
    <message>
        <source>Could not reach %1 port %2: %3</source>
        <translation>Could not reach %1 port %2: %3</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>no answer</translation>
    </message>
</context>
</TS>
