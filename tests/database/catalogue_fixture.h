#pragma once
// A small order book with one of each thing the catalogue describes: a
// domain with default, NOT NULL and check, character sets and a collation,
// a computed column, an array, keys (one on a descending index of its own
// name), a cascading foreign key, a check, plain, descending, expression and
// inactive indices, two triggers using a generator, a view and comments.

inline const char* const kOrderBookSchema = R"(
create domain AMOUNT as numeric(12, 2) default 0 not null check (value >= 0);
create generator ORDER_NO;
create table CUSTOMER (ID integer not null, NAME varchar(30) collate UNICODE_CI_AI,
  constraint CUSTOMER_KEY primary key (ID) using descending index CUSTOMER_BY_ID_DOWN);
create table ORDERS (
  ORDER_NO integer not null,
  CUSTOMER_ID integer,
  TOTAL AMOUNT,
  TAX numeric(12, 2) default 0 not null,
  GROSS computed by (TOTAL + TAX),
  REF char(6) character set ascii,
  NOTE blob sub_type text,
  QTY smallint[3],
  constraint ORDERS_PK primary key (ORDER_NO),
  constraint ORDERS_CUSTOMER foreign key (CUSTOMER_ID) references CUSTOMER (ID) on update cascade on delete cascade,
  constraint TAX_LIMIT check (TAX <= TOTAL)
);
create descending index ORDERS_TOTAL on ORDERS (TOTAL);
create index ORDERS_REF_UPPER on ORDERS computed by (upper(REF));
create index ORDERS_TAX on ORDERS (TAX);
alter index ORDERS_TAX inactive;
set term ^;
create trigger ORDERS_NUMBER for ORDERS active before insert position 0 as
begin
  if (new.ORDER_NO is null) then new.ORDER_NO = gen_id(ORDER_NO, 1);
end^
create trigger ORDERS_LOG for ORDERS inactive after update or delete position 5 as begin end^
set term ;^
create view BIG_ORDERS (ORDER_NO, TOTAL) as select ORDER_NO, TOTAL from ORDERS where TOTAL > 1000;
comment on table ORDERS is 'Orders of customers';
comment on column ORDERS.TAX is 'Tax, in the order''s currency';
)";
