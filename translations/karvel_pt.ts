<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT" sourcelanguage="en_US">
<context>
    <name>LoginMessages</name>
    <message>
        <source>Incorrect password</source>
        <translation>Palavra chave incorreta</translation>
    </message>
    <message>
        <source>The typed passwords are not the same</source>
        <translation>As palavras passe não são iguais</translation>
    </message>
    <message>
        <source>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following: uppercase, lowercase, numbers, symbols</source>
        <translation>A palavra chave tem que obedecer aos seguintes requisitos de segurança:<byte value="xd"/>
mínimo de 8 posições e 3 dos seguintes: maiúsculas, minúsculas, numeros, simbolos</translation>
    </message>
</context>
</TS>
