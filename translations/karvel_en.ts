<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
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
</TS>
